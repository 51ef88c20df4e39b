#pragma once
// Signed-distance glyph atlas of one TrueType font. A distance field keeps labels and HUD text
// crisp at any size and on planes seen at a slant. Baking takes a slow phone most of a second,
// so the page keeps the baked atlas (Serialize) and loads it at the next start.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/DrawList.h"

namespace coil {

// One glyph placed by FontAtlas::Layout, in line units (1 = one line's height), y up.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;  // v0 belongs to y0 (the bottom edge)
};

class FontAtlas {
  public:
    static constexpr int kBakePixelHeight = 48;
    static constexpr int kFieldPadding = 6;  // atlas pixels the field reaches beyond the outline

    // Bakes ASCII, Latin-1 and a few punctuation marks. `ttf` must stay alive only for the call.
    bool Build(const unsigned char* ttf, size_t size, std::string& error);
    // A built atlas as bytes, and back: Load gives the very atlas Build made.
    std::string Serialize() const;
    bool Load(const unsigned char* data, size_t size, std::string& error);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    int GlyphCount() const { return static_cast<int>(glyphs_.size()); }

    // Appends the quads of UTF-8 `text` ('\n' starts a new line). (0, 0) is the vertical centre
    // of the text block, on its left edge, middle or right edge as `align` says.
    // Returns the width of the widest line.
    float Layout(std::string_view text, TextAlign align, std::vector<GlyphQuad>& out) const;
    float MeasureWidth(std::string_view text) const;

  private:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // relative to the pen on the baseline
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;
        int fontGlyph = 0;
        bool visible = false;
    };
    int GlyphIndex(uint32_t codepoint) const;
    float Kerning(int left, int right) const;
    float LineWidth(std::string_view line) const;

    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<Glyph> glyphs_;
    std::vector<std::pair<uint32_t, int>> codepointToGlyph_;  // sorted by codepoint
    int asciiGlyph_[128] = {};
    int fallbackGlyph_ = 0;
    std::vector<float> asciiKerning_;  // [left - 32][right - 32] for printable ASCII pairs
    float ascent_ = 0, lineAdvance_ = 1;
};

}  // namespace coil
