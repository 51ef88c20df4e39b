// The page loads the atlas baked at build time instead of baking it: what it loads must lay
// out and sample exactly as a fresh bake, and damaged bytes must be refused, not followed.
// The atlas holds every character of the game's texts and bot names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "bots/BotNames.h"
#include "platform/core/Utf8.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontData.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

// Bakes the compiled-in font once, on first use, and shares that atlas as the reference for the
// tests that follow. Its serialized bytes are loaded into a second atlas and compared by size,
// pixels and laid-out quads, then cut, lengthened or altered to see them turned down. The later
// tests look up the characters of game.json and the bot names in the same atlas, and run the CMake
// script that collects code points on an edited copy of that data.
const FontAtlas& Baked() {
    static const FontAtlas atlas = [] {
        FontAtlas a;
        std::string error;
        EXPECT_TRUE(a.Build(coilFontData, coilFontDataSize, error)) << error;
        return a;
    }();
    return atlas;
}

bool Load(const std::string& bytes, FontAtlas& into, std::string& error) {
    return into.Load(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), error);
}

TEST(FontAtlas, ALoadedAtlasIsTheBakedOne) {
    const std::string bytes = Baked().Serialize();
    EXPECT_EQ(bytes, Baked().Serialize());  // the same bytes from build to build
    FontAtlas loaded;
    std::string error;
    ASSERT_TRUE(Load(bytes, loaded, error)) << error;
    EXPECT_EQ(loaded.Width(), Baked().Width());
    EXPECT_EQ(loaded.Height(), Baked().Height());
    EXPECT_EQ(loaded.Pixels(), Baked().Pixels());
    // Covers plain ASCII, a line break, two- and three-byte UTF-8 sequences, and a Chinese
    // character followed by ASCII.
    for (const std::string text : {"#14 You 107", "Cut them off\nto win their food",
                                   "J\xC3\xBCrgen \xE2\x80\x94 \xE2\x82\xAC", "\xE4\xB8\xAD?"}) {
        SCOPED_TRACE(text);
        std::vector<GlyphQuad> want, got;
        EXPECT_EQ(Baked().Layout(text, TextAlign::Center, want), loaded.Layout(text, TextAlign::Center, got));
        // Stops here on a mismatch, since the loop indexes both lists by the size of the first.
        ASSERT_EQ(want.size(), got.size());
        for (size_t i = 0; i < want.size(); ++i) {
            // Compared without tolerance: loading must give back the very same floats, not close
            // ones.
            EXPECT_EQ(want[i].x0, got[i].x0);
            EXPECT_EQ(want[i].y1, got[i].y1);
            EXPECT_EQ(want[i].u0, got[i].u0);
            EXPECT_EQ(want[i].v1, got[i].v1);
        }
    }
}

TEST(FontAtlas, DamagedBytesAreRefusedAndTheAtlasKept) {
    const std::string good = Baked().Serialize();
    std::string badMagic = good, badIndex = good;
    badMagic[0] = 'X';
    // The fallback glyph's index, just after the magic, the sides and the two metrics.
    badIndex[8 + 4 * 4 + 3] = '\x7f';
    // A std::string keeps the zero as a real character, so this is one byte too long with all the
    // good bytes intact.
    const std::string longer = good + '\0';
    // The first cut ends inside the eight-byte magic, the second halfway through, and the third
    // lacks just the last byte.
    for (const std::string& bytes : {good.substr(0, 4), good.substr(0, good.size() / 2),
                                     good.substr(0, good.size() - 1), longer, badMagic, badIndex}) {
        SCOPED_TRACE(bytes.size());
        // A fresh copy each round, so the glyph count below shows that a refused load left the
        // earlier contents in place.
        FontAtlas atlas = Baked();
        std::string error;
        EXPECT_FALSE(Load(bytes, atlas, error));
        EXPECT_EQ(error, "font: the baked glyph atlas is damaged");
        EXPECT_EQ(atlas.GlyphCount(), Baked().GlyphCount());
    }
    FontAtlas none;
    std::string error;
    EXPECT_FALSE(none.Load(nullptr, 0, error));
}

}  // namespace
}  // namespace coil

namespace coil {
namespace {

TEST(TextGlyphs, EveryCharacterOfTheTextsAndBotNamesHasItsGlyph) {
    std::ifstream in(std::filesystem::path(COIL_ASSET_DIR) / "game.json");
    const nlohmann::json data = nlohmann::json::parse(in);
    std::string all;
    for (const auto& [key, text] : data.at("assets").at("Texts").items()) all += text.get<std::string>();
    for (std::string_view name : kBotNames) all += name;
    // Where a character's glyph sits in the atlas; a private-use point shows the fallback's.
    const auto place = [](const std::string& one) {
        // Quads are compared by their texture corner, not their screen position, because only the
        // former tells which glyph was picked.
        std::vector<GlyphQuad> quads;
        Baked().Layout(one, TextAlign::Left, quads);
        return quads.empty() ? std::pair{-1.0f, -1.0f} : std::pair{quads[0].u0, quads[0].v0};
    };
    // These three bytes are U+E000, the first private-use point.
    const auto missing = place("\xEE\x80\x80");
    size_t pos = 0;
    while (pos < all.size()) {
        const size_t start = pos;
        // Moves pos past one whole character, so the bytes from start to pos are that character:
        // two for U+00FC, for example.
        const uint32_t cp = NextCodepoint(all, pos);
        if (cp == ' ') continue;
        EXPECT_NE(place(all.substr(start, pos - start)), missing) << "U+" << std::hex << cp;
    }
}

TEST(TextGlyphs, ANewCharacterInATextJoinsTheList) {
    test::TempFolder folder("coil-glyphs");
    nlohmann::json data =
        nlohmann::json::parse(std::ifstream(std::filesystem::path(COIL_ASSET_DIR) / "game.json"));
    data["assets"]["Texts"]["Retry"] =
        "Zo\u00eb \u03a9\u03bc\u03ad\u03b3\u03b1 \U0001F600 \u00e9";  // one Latin-1
    // The temporary stream closes at the end of the statement, so the file is complete before
    // cmake reads it.
    std::ofstream(folder.Path() / "game.json") << data.dump();
    std::ofstream(folder.Path() / "names.cpp") << "const char* n[] = {\"Bo\", \"J\u00f6rg \u0141ukasz\"};\n";
    const std::filesystem::path out = folder.Path() / "glyphs.c";
    // The definitions come before -P because cmake passes a script only those set ahead of it.
    const std::string command = std::string("cmake -DTEXTS=") + (folder.Path() / "game.json").string() +
                                " -DNAMES=" + (folder.Path() / "names.cpp").string() +
                                " -DOUTPUT_C=" + out.string() + " -P " +
                                COIL_TEST_DIR "/../cmake/TextGlyphs.cmake";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream written(out);
    const std::string c((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // Ascending code points from both inputs: 246 and 321 come from the names, the others from the
    // text. The braces are part of the search, so one extra entry, such as an ASCII letter, fails
    // it.
    EXPECT_NE(c.find("{233u, 235u, 246u, 321u, 937u, 941u, 945u, 947u, 956u, 128512u}"), std::string::npos)
        << c;
    EXPECT_NE(c.find("coilTextCodepointCount = 10;"), std::string::npos) << c;
}

}  // namespace
}  // namespace coil
