#pragma once
// Glyphs rasterised at the exact whole-pixel size they are shown at, for small screen text.
// A distance field shrunk several times over loses thin strokes ("l", the top of "J"); a
// coverage bitmap made for the size, placed texel on pixel, looks like the font's own raster.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gl/FontAtlas.h"

struct stbtt_fontinfo;

namespace coil {

class PixelFont {
  public:
    static constexpr int kMinPixelHeight = 4;
    static constexpr int kMaxPixelHeight = 40;  // above this the distance field is as sharp
    static constexpr int kAtlasSize = 1024;

    PixelFont();
    ~PixelFont();
    PixelFont(const PixelFont&) = delete;
    PixelFont& operator=(const PixelFont&) = delete;

    // `ttf` must outlive the font (the embedded font data does).
    bool Init(const unsigned char* ttf, size_t size, std::string& error);

    // Whether text of this height is drawn from pixel glyphs rather than the distance field.
    static bool Handles(float pixelHeight) {
        return pixelHeight >= kMinPixelHeight - 0.5f && pixelHeight < kMaxPixelHeight + 0.5f;
    }

    // Appends the glyph quads of UTF-8 `text` in screen pixels (y up), with corners on whole
    // pixels. `anchor` is the vertical centre of the block on its left, middle or right edge,
    // as FontAtlas::Layout places it. Glyphs that no longer fit in the atlas are left out and
    // Overflowed() says so; after Reset() the next layout bakes them afresh.
    void Layout(std::string_view text, TextAlign align, glm::vec2 anchor, float pixelHeight,
                std::vector<GlyphQuad>& out);

    bool Overflowed() const { return overflowed_; }
    void Reset();
    int Restarts() const { return restarts_; }  // how often Reset() emptied the atlas

    // The coverage atlas, top row first (row r is texture row r), and the band of rows
    // changed since the last ClearDirty().
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    bool Dirty() const { return dirtyEnd_ > dirtyBegin_; }
    int DirtyBegin() const { return dirtyBegin_; }
    int DirtyEnd() const { return dirtyEnd_; }
    void ClearDirty() { dirtyBegin_ = kAtlasSize, dirtyEnd_ = 0; }
    size_t CachedGlyphs() const { return glyphs_.size(); }

  private:
    struct Strike {
        float scale = 0;
        float ascent = 0, lineAdvance = 0;  // pixels
    };
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // place in the atlas
        int xoff = 0, yoff = 0;          // bitmap corner relative to the pen, y down
        bool valid = false;
    };
    const Strike& StrikeFor(int pixelHeight);
    const Glyph& GlyphFor(int pixelHeight, const Strike& strike, int fontGlyph);
    int FontGlyph(uint32_t codepoint);
    float LineWidth(std::string_view line, const Strike& strike);

    std::unique_ptr<stbtt_fontinfo> font_;
    std::vector<uint8_t> pixels_;
    std::unordered_map<int, Strike> strikes_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::unordered_map<uint32_t, int> fontGlyphs_;
    int fallbackGlyph_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    int dirtyBegin_ = kAtlasSize, dirtyEnd_ = 0;
    bool overflowed_ = false;
    int restarts_ = -1;  // Init's own Reset does not count
};

}  // namespace coil
