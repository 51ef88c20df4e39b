// The leaderboard's texts at the smallest sizes the HUD uses, drawn through the real renderer
// and compared glyph by glyph with stb_truetype's own raster of the same font and size; and
// world labels kept under the UI. Skipped where no display can be opened.
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/FontData.h"
#include "platform/sdl/Window.h"

namespace coil {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 200;

// Rows as the leaderboard shows them: rank, name, length; names of the game's pool with tall
// stems, descenders and tight pairs, where a damaged atlas showed first.
const char* const kRows[] = {"1",    "Salvador", "139",      "You",     "#14",         "Joziah",
                             "Leif", "Harry",    "Abel 144", "Winston", "Ikernas 1?8", "Maurice"};

struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> on;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[y * w + x] != 0; }
};

class SmallTextTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string why;
        if (!SdlWindow::DisplayAvailable(why)) {
            skipReason_ = why;
            return;
        }
        window_ = std::make_unique<SdlWindow>();
        WindowOptions options;
        options.title = "coil small text test";
        options.width = kWidth;
        options.height = kHeight;
        options.hidden = true;
        options.vsync = false;
        if (!window_->Create(options, createError_)) window_.reset();
        stbtt_InitFont(&font_, coilFontData, stbtt_GetFontOffsetForIndex(coilFontData, 0));
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        ASSERT_NE(window_, nullptr) << createError_;
        size_ = window_->DrawableSize();
        ASSERT_GE(size_.x, kWidth);
        ASSERT_GE(size_.y, kHeight);
    }

    // White text on black, read back as a coverage mask (rows from the bottom, as UI y runs).
    Mask Draw(const DrawList& list) {
        GlRenderer& r = window_->Renderer();
        r.Render(list, size_.x, size_.y);
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(r.ReadPixels(size_.x, size_.y, rgba));
        Mask m{size_.x, size_.y, std::vector<uint8_t>(static_cast<size_t>(size_.x * size_.y))};
        for (int y = 0; y < size_.y; ++y)
            for (int x = 0; x < size_.x; ++x)
                m.on[y * size_.x + x] =
                    rgba[(static_cast<size_t>(size_.y - 1 - y) * size_.x + x) * 4 + 1] >= 128;
        return m;
    }

    // For each glyph of `text` drawn at `anchor`: the overlap (intersection over union) of the
    // drawn pixels with stb_truetype's raster of the line, glyph by glyph at the places the
    // layout gave them, over the glyph's box grown by two pixels, so bleeding from a neighbour
    // counts against it. The best shift of the drawing within a pixel counts, so shape is
    // judged and not rounding. `strayPixels` counts lit pixels next to no glyph at all.
    std::vector<float> GlyphOverlaps(const Mask& drawn, const std::string& text, TextAlign align,
                                     glm::vec2 anchor, float px, int& strayPixels) {
        std::vector<GlyphQuad> quads;
        window_->Renderer().SmallFont().Layout(text, align, anchor, px, quads);
        struct Box {
            int left, top, w, h;
        };
        std::vector<Box> boxes;
        Mask want{drawn.w, drawn.h, std::vector<uint8_t>(drawn.on.size(), 0)};
        std::vector<uint8_t> claimed(drawn.on.size(), 0);
        const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < drawn.w && y < drawn.h; };
        const float scale = stbtt_ScaleForPixelHeight(&font_, px);
        size_t q = 0;
        for (char c : text) {
            if (c == '\n') continue;
            int w = 0, h = 0, xoff = 0, yoff = 0;
            unsigned char* bitmap = stbtt_GetCodepointBitmap(&font_, scale, scale, c, &w, &h, &xoff, &yoff);
            if (bitmap == nullptr) continue;  // a space
            EXPECT_LT(q, quads.size()) << "glyph '" << c << "' of \"" << text << "\" was not laid out";
            if (q < quads.size()) {
                const GlyphQuad& g = quads[q++];
                EXPECT_EQ(static_cast<int>(g.x1 - g.x0), w) << c;
                EXPECT_EQ(static_cast<int>(g.y1 - g.y0), h) << c;
                const Box box{static_cast<int>(g.x0), static_cast<int>(g.y1) - 1, w, h};
                boxes.push_back(box);
                for (int y = -1; y <= h; ++y)
                    for (int x = -1; x <= w; ++x) {
                        const int sx = box.left + x, sy = box.top - y;
                        if (!inside(sx, sy)) continue;
                        claimed[sy * drawn.w + sx] = 1;
                        if (x >= 0 && y >= 0 && x < w && y < h && bitmap[y * w + x] >= 128)
                            want.on[sy * drawn.w + sx] = 1;
                    }
            }
            stbtt_FreeBitmap(bitmap, nullptr);
        }
        std::vector<float> overlaps;
        for (const Box& box : boxes) {
            float best = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int both = 0, either = 0;
                    for (int y = -2; y < box.h + 2; ++y)
                        for (int x = -2; x < box.w + 2; ++x) {
                            const int sx = box.left + x, sy = box.top - y;
                            const bool wanted = want.At(sx, sy), got = drawn.At(sx + dx, sy + dy);
                            both += wanted && got;
                            either += wanted || got;
                        }
                    best = std::max(
                        best, either > 0 ? static_cast<float>(both) / static_cast<float>(either) : 1.0f);
                }
            overlaps.push_back(best);
        }
        strayPixels = 0;
        for (size_t i = 0; i < claimed.size(); ++i) strayPixels += drawn.on[i] != 0 && claimed[i] == 0;
        return overlaps;
    }

    void ExpectTextMatchesTheFont(const std::string& text, float px, TextAlign align = TextAlign::Left) {
        DrawList list;
        list.clearColor = {0, 0, 0, 1};
        const glm::vec2 anchor(align == TextAlign::Left ? 20.3f : 240.3f, 100.6f);  // off the pixel grid
        list.AddText({anchor, px, text, {1, 1, 1, 1}, align});
        const Mask drawn = Draw(list);
        int stray = 0;
        const std::vector<float> overlaps = GlyphOverlaps(drawn, text, align, anchor, px, stray);
        ASSERT_FALSE(overlaps.empty()) << text;
        for (size_t i = 0; i < overlaps.size(); ++i)
            EXPECT_GE(overlaps[i], 0.85f) << "glyph " << i << " of \"" << text << "\" at " << px << " px";
        EXPECT_EQ(stray, 0) << "\"" << text << "\" at " << px << " px left ink outside its glyphs";
    }

    void ExpectRowsMatchTheFont(float px) {
        for (const char* row : kRows) ExpectTextMatchesTheFont(row, px);
    }

    static inline std::unique_ptr<SdlWindow> window_;
    static inline std::string skipReason_;
    static inline std::string createError_;
    static inline stbtt_fontinfo font_{};
    glm::ivec2 size_{0, 0};
};

TEST_F(SmallTextTest, LeaderboardRowsMatchTheFontsOwnRasterAtTheSmallestSizes) {
    for (float px : {12.0f, 13.0f, 14.0f, 18.0f}) ExpectRowsMatchTheFont(px);
    // Centred and right-aligned blocks of two lines, as the HUD's other labels are.
    ExpectTextMatchesTheFont("Reach 500\nYou 139", 14.0f, TextAlign::Center);
    ExpectTextMatchesTheFont("#14 You\n107", 12.0f, TextAlign::Right);
}

// Many sizes of the whole character set overflow the glyph atlas; it starts over and the
// text of the frame after still comes out right.
TEST_F(SmallTextTest, TextStaysRightAfterTheGlyphAtlasFillsUp) {
    std::string all;
    for (int c = 33; c < 127; ++c) all += static_cast<char>(c);
    for (int c = 0xC0; c < 0x100; ++c) {
        all += static_cast<char>(0xC0 | (c >> 6));
        all += static_cast<char>(0x80 | (c & 0x3F));
    }
    const int restarts = window_->Renderer().SmallFont().Restarts();
    for (int px = PixelFont::kMinPixelHeight; px <= PixelFont::kMaxPixelHeight; ++px) {
        DrawList list;
        list.AddText({{0, 100}, static_cast<float>(px), all, {1, 1, 1, 1}, TextAlign::Left});
        window_->Renderer().Render(list, size_.x, size_.y);
    }
    EXPECT_GT(window_->Renderer().SmallFont().Restarts(), restarts)
        << "the atlas never filled; the test no longer covers a restart";
    ExpectRowsMatchTheFont(12.0f);
}

// A name label in the world shown about 13 px high keeps every stroke: its glyphs overlap
// stb_truetype's raster of them at that size. The bounds are looser than the HUD's, as a
// distance field on a plane is not the font's own raster, but a stem lost to blurring fails.
TEST_F(SmallTextTest, WorldLabelsKeepThinStrokesWhenSmall) {
    const float eyeDistance = 5.0f, halfFov = std::tan(glm::radians(30.0f));
    const float px = 13.0f;
    const float lineHeight = px * 2.0f * eyeDistance * halfFov / static_cast<float>(size_.y);
    for (const char* name : {"Leif", "Ikernas", "Jill 1?8"}) {
        DrawList list;
        list.clearColor = {0, 0, 0, 1};
        list.camera.position = {0, 0, -eyeDistance};
        list.worldTexts.push_back({{0, 0, 0}, glm::quat(1, 0, 0, 0), lineHeight, name, {1, 1, 1, 1}});
        const Mask drawn = Draw(list);

        // The line's pen positions from the font's own metrics, centred as labels are.
        const float scale = stbtt_ScaleForPixelHeight(&font_, px);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&font_, &ascent, &descent, &gap);
        const std::string text = name;
        std::vector<float> pens;
        float pen = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (i > 0)
                pen +=
                    static_cast<float>(stbtt_GetCodepointKernAdvance(&font_, text[i - 1], text[i])) * scale;
            pens.push_back(pen);
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font_, text[i], &advance, &bearing);
            pen += static_cast<float>(advance) * scale;
        }
        const float left = static_cast<float>(size_.x) * 0.5f - pen * 0.5f;
        const float baseline =
            static_cast<float>(size_.y) * 0.5f + px * 0.5f - static_cast<float>(ascent) * scale;
        float sum = 0;
        int glyphs = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const float x = left + pens[i], y = static_cast<float>(size_.y) - baseline;  // y from the top
            const float fx = x - std::floor(x), fy = y - std::floor(y);
            int w = 0, h = 0, xoff = 0, yoff = 0;
            unsigned char* bitmap =
                stbtt_GetCodepointBitmapSubpixel(&font_, scale, scale, fx, fy, text[i], &w, &h, &xoff, &yoff);
            if (bitmap == nullptr) continue;
            const int x0 = static_cast<int>(std::floor(x)) + xoff,
                      y0 = static_cast<int>(std::floor(y)) + yoff;
            float best = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int both = 0, either = 0;
                    for (int row = 0; row < h; ++row)
                        for (int col = 0; col < w; ++col) {
                            const bool want = bitmap[row * w + col] >= 128;
                            const bool got = drawn.At(x0 + col + dx, size_.y - 1 - (y0 + row) + dy);
                            both += want && got;
                            either += want || got;
                        }
                    best = std::max(
                        best, either > 0 ? static_cast<float>(both) / static_cast<float>(either) : 1.0f);
                }
            stbtt_FreeBitmap(bitmap, nullptr);
            EXPECT_GE(best, 0.55f) << "'" << text[i] << "' of the label \"" << name << "\"";
            sum += best;
            ++glyphs;
        }
        ASSERT_GT(glyphs, 0);
        EXPECT_GE(sum / static_cast<float>(glyphs), 0.8f) << "the label \"" << name << "\" as a whole";
    }
}

// A world label right under an opaque panel stays hidden; UI text over a label stays whole.
TEST_F(SmallTextTest, WorldLabelsNeverShowOverTheUi) {
    DrawList list;
    list.clearColor = {0, 0, 0, 1};
    list.camera.position = {0, 0, -5};
    // A big white label filling the middle of the view.
    list.worldTexts.push_back({{0, 0, 0}, glm::quat(1, 0, 0, 0), 3.0f, "MMMM", {1, 1, 1, 1}});
    DrawList bare = list;
    const float cx = static_cast<float>(size_.x) * 0.5f, cy = static_cast<float>(size_.y) * 0.5f;
    list.AddRect(
        {{cx, cy}, glm::vec2(static_cast<float>(size_.x), static_cast<float>(size_.y)), {0, 0, 0, 1}});
    const Mask covered = Draw(list);
    const Mask shown = Draw(bare);
    const auto lit = [](const Mask& m) { return std::count(m.on.begin(), m.on.end(), uint8_t{1}); };
    EXPECT_GT(lit(shown), 500) << "the label is drawn at all";
    EXPECT_EQ(lit(covered), 0) << "a world label showed through an opaque panel";
}

}  // namespace
}  // namespace coil
