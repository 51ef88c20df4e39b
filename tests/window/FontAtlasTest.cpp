// The page loads the atlas baked at build time instead of baking it: what it loads must lay
// out and sample exactly as a fresh bake, and damaged bytes must be refused, not followed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontData.h"

namespace coil {
namespace {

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
    for (const std::string text : {"#14 You 107", "Cut them off\nto win their food",
                                   "J\xC3\xBCrgen \xE2\x80\x94 \xE2\x82\xAC", "\xE4\xB8\xAD?"}) {
        SCOPED_TRACE(text);
        std::vector<GlyphQuad> want, got;
        EXPECT_EQ(Baked().Layout(text, TextAlign::Center, want), loaded.Layout(text, TextAlign::Center, got));
        ASSERT_EQ(want.size(), got.size());
        for (size_t i = 0; i < want.size(); ++i) {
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
    const std::string longer = good + '\0';
    for (const std::string& bytes : {good.substr(0, 4), good.substr(0, good.size() / 2),
                                     good.substr(0, good.size() - 1), longer, badMagic, badIndex}) {
        SCOPED_TRACE(bytes.size());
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
