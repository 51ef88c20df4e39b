// Text measured without a GPU: wrapping at a width, and a wrapped block kept inside the screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/TextMetrics.h"

namespace coil {
namespace {

// Empty text gives no lines at all, which the empty wrapping case relies on, and a newline at the
// very end adds no extra line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(TextMetrics, MeasuresTheEmbeddedFont) {
    const TextMetrics& m = TextMetrics::Default();
    // Stops here if the font did not load, since the widths below would mean nothing.
    ASSERT_TRUE(m.ok());
    EXPECT_GT(m.Width("WWW", 40), m.Width("iii", 40) * 2) << "proportional advances, not a fixed width";
    // Width grows in proportion to the font size, with no rounding to whole pixels per letter.
    EXPECT_FLOAT_EQ(m.Width("You 107", 80), 2 * m.Width("You 107", 40));
    EXPECT_FLOAT_EQ(m.Width("ab\nabcd", 30), m.Width("abcd", 30)) << "the widest line";
    // The accented letters take two bytes each in UTF-8. In the next check, neither byte can occur
    // in valid UTF-8.
    EXPECT_GT(m.Width("\xC3\xA9t\xC3\xA9", 30), 0.0f);
    EXPECT_GT(m.Width("\xFF\xFE", 30), 0.0f) << "broken UTF-8 still has a width";
}

TEST(TextMetrics, WrapsAtSpacesWithinTheWidthAndNeverCutsAWord) {
    const TextMetrics& m = TextMetrics::Default();
    struct Case {
        std::string text;
        float maxWidth;
        // These counts hold for the embedded font at size 36, the size passed to Wrap below;
        // another font or size may need new ones.
        size_t lines;
    };
    const std::vector<Case> cases = {
        {"Avoid the other snakes' bodies", 10000, 1},
        {"Avoid the other snakes' bodies", 300, 2},
        {"Avoid the other snakes' bodies", 150, 4},
        {"Climb to the top of the leaderboard", 400, 2},
        {"Unbreakablewordthatiswiderthanthebox and more", 100, 3},
        {"Two\nparagraphs stay apart", 10000, 2},
        {"", 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.maxWidth));
        const std::string wrapped = m.Wrap(c.text, 36, c.maxWidth);
        const std::vector<std::string> lines = Lines(wrapped);
        EXPECT_EQ(lines.size(), c.lines) << wrapped;
        std::string joined;
        for (const std::string& line : lines) {
            // A word wider than the limit stands alone on its line and may stick out, so only
            // lines with a space must fit. At width 100 the long word, "and" and "more" take a
            // line each.
            const bool oneWord = line.find(' ') == std::string::npos;
            EXPECT_TRUE(oneWord || m.Width(line, 36) <= c.maxWidth) << line;
            // Joining with single spaces undoes the wrapping. The text's own newlines become
            // spaces below, so a lost word, a cut word or a stray space makes the two differ.
            joined += (joined.empty() ? "" : " ") + line;
        }
        std::string flat = c.text;
        for (char& ch : flat)
            if (ch == '\n') ch = ' ';
        EXPECT_EQ(joined, flat) << "nothing lost or added";
    }
}

TEST(TextBox, KeepsTheBlockInsideTheScreenWhereverTheLabelStands) {
    Engine engine;
    GameObject* g = engine.CreateGameObject("Text");
    Label* label = g->AddComponent<Label>();
    label->text = "Avoid the other snakes' bodies";
    TextBox* box = g->AddComponent<TextBox>();
    box->maxWidth = 560;
    box->margin = 24;
    const TextMetrics& m = TextMetrics::Default();
    struct Case {
        Vec2 screen;
        Vec2 at;
    };
    // The last three labels stand near a corner or, at (-50, 1000) on a 400 by 900 screen, outside
    // it, so the block has to be moved in.
    const std::vector<Case> cases = {
        {{720, 1280}, {360, 640}}, {{720, 1280}, {150, 640}},  {{720, 1280}, {700, 20}},
        {{400, 900}, {-50, 1000}}, {{1280, 720}, {1200, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y) + " at " +
                     std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        const TextBox::Block b = box->Lay(*label, c.at, 38, c.screen);
        EXPECT_NEAR(b.size.x, m.Width(b.text, 38), 1e-3f);
        // The margin of 24 counts on both sides: a 400 wide screen leaves 352, while the wider
        // ones are held to maxWidth, 560.
        EXPECT_LE(b.size.x, std::min(560.0f, c.screen.x - 48) + 1e-3f);
        EXPECT_GE(b.center.x - b.size.x / 2, 24 - 1e-3f);
        EXPECT_LE(b.center.x + b.size.x / 2, c.screen.x - 24 + 1e-3f);
        EXPECT_GE(b.center.y - b.size.y / 2, 24 - 1e-3f);
        EXPECT_LE(b.center.y + b.size.y / 2, c.screen.y - 24 + 1e-3f);
    }
    // Where it fits, the block stays where the game put the label.
    const TextBox::Block centred = box->Lay(*label, {360, 640}, 38, {720, 1280});
    // Exact equality is right here: even at its full 560 the block spans x 80 to 640, inside 24 to
    // 696, so nothing should shift it.
    EXPECT_EQ(centred.center, Vec2(360, 640));
}

}  // namespace
}  // namespace coil
