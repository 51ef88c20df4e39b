/*
 * Rasterises glyphs at whole pixel heights when text first needs them, keeps them in one coverage
 * texture and places them as pixel-aligned quads. Layout fetches the metrics of a height, maps
 * code points to font glyphs and takes each glyph from the cache or bakes it. Baking widens a band
 * of changed rows, which the owner uploads and then clears. Once the shelves are full, glyphs that
 * do not fit are left out and a flag is raised until Reset.
 */
#include "platform/gl/PixelFont.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Utf8.h"

namespace coil {

namespace {

constexpr int kGap = 1;  // empty texels between neighbours; sampling is texel on pixel

// The height fills the upper 32 bits, so one glyph at 12 and at 13 pixels makes two entries.
uint64_t GlyphKey(int pixelHeight, int fontGlyph) {
    return (static_cast<uint64_t>(pixelHeight) << 32) | static_cast<uint32_t>(fontGlyph);
}

}  // namespace

PixelFont::PixelFont() = default;
// Defined here because the header merely declares stbtt_fontinfo, and unique_ptr needs the full
// type to delete it.
PixelFont::~PixelFont() = default;

// On failure font_ is null again, which makes Layout do nothing. The pixels must have their size
// before Reset clears them.
bool PixelFont::Init(const unsigned char* ttf, size_t size, std::string& error) {
    font_ = std::make_unique<stbtt_fontinfo>();
    if (ttf == nullptr || size < 12 ||
        stbtt_InitFont(font_.get(), ttf, stbtt_GetFontOffsetForIndex(ttf, 0)) == 0) {
        font_.reset();
        error = "font: the embedded TrueType data could not be read";
        return false;
    }
    fallbackGlyph_ = stbtt_FindGlyphIndex(font_.get(), '?');
    pixels_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    Reset();
    return true;
}

// Drops the baked glyphs but keeps the metrics and code point maps, which do not depend on the
// atlas. All rows become dirty, so the next upload also wipes old texels. Quads laid out earlier
// no longer point at their glyphs.
void PixelFont::Reset() {
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    overflowed_ = false;
    ++restarts_;
    dirtyBegin_ = 0;
    dirtyEnd_ = kAtlasSize;
}

// The reference stays good while other heights are added, since unordered_map does not move its
// elements.
const PixelFont::Strike& PixelFont::StrikeFor(int pixelHeight) {
    auto [it, added] = strikes_.try_emplace(pixelHeight);
    if (added) {
        Strike& s = it->second;
        s.scale = stbtt_ScaleForPixelHeight(font_.get(), static_cast<float>(pixelHeight));
        int ascent = 0, descent = 0, lineGap = 0;
        stbtt_GetFontVMetrics(font_.get(), &ascent, &descent, &lineGap);
        s.ascent = static_cast<float>(ascent) * s.scale;
        s.lineAdvance = static_cast<float>(ascent - descent + lineGap) * s.scale;
    }
    return it->second;
}

int PixelFont::FontGlyph(uint32_t codepoint) {
    if (fontGlyphs_.size() > 4096) fontGlyphs_.clear();  // texts are the game's, but stay bounded
    auto [it, added] = fontGlyphs_.try_emplace(codepoint, 0);
    if (added) {
        const int index = stbtt_FindGlyphIndex(font_.get(), static_cast<int>(codepoint));
        // Glyph 0 is the font's answer for a missing character; '?' stands in for it.
        it->second = index != 0 ? index : fallbackGlyph_;
    }
    return it->second;
}

const PixelFont::Glyph& PixelFont::GlyphFor(int pixelHeight, const Strike& strike, int fontGlyph) {
    auto [it, added] = glyphs_.try_emplace(GlyphKey(pixelHeight, fontGlyph));
    Glyph& g = it->second;
    if (!added) return g;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(font_.get(), fontGlyph, strike.scale, strike.scale, &x0, &y0, &x1, &y1);
    g.w = x1 - x0;
    g.h = y1 - y0;
    g.xoff = x0;
    g.yoff = y0;
    // The entry stays cached with valid false, as does one too large for the atlas below, so
    // neither is measured again.
    if (g.w <= 0 || g.h <= 0) return g;  // a space: nothing to draw
    if (g.w + kGap > kAtlasSize || g.h + kGap > kAtlasSize) return g;
    // Shelves are filled in order of first use, left to right and then downwards; nothing is moved
    // or freed singly.
    if (shelfX_ + g.w + kGap > kAtlasSize) {
        shelfY_ += shelfHeight_ + kGap;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + g.h + kGap > kAtlasSize) {
        // Not kept, so a later layout after Reset() bakes it again.
        overflowed_ = true;
        glyphs_.erase(it);
        static const Glyph kNone{};
        return kNone;
    }
    g.x = shelfX_;
    g.y = shelfY_;
    shelfX_ += g.w + kGap;
    shelfHeight_ = std::max(shelfHeight_, g.h);
    stbtt_MakeGlyphBitmap(font_.get(),
                          &pixels_[static_cast<size_t>(g.y) * kAtlasSize + static_cast<size_t>(g.x)], g.w,
                          g.h, kAtlasSize, strike.scale, strike.scale, fontGlyph);
    g.valid = true;
    // The band is half open: a glyph at row 10 with height 12 extends it to cover 10 up to, not
    // including, 22.
    dirtyBegin_ = std::min(dirtyBegin_, g.y);
    dirtyEnd_ = std::max(dirtyEnd_, g.y + g.h);
    return g;
}

float PixelFont::LineWidth(std::string_view line, const Strike& strike) {
    float pen = 0;
    int previous = -1;
    for (size_t pos = 0; pos < line.size();) {
        const int glyph = FontGlyph(NextCodepoint(line, pos));
        if (previous >= 0)
            pen += static_cast<float>(stbtt_GetGlyphKernAdvance(font_.get(), previous, glyph)) * strike.scale;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(font_.get(), glyph, &advance, &bearing);
        pen += static_cast<float>(advance) * strike.scale;
        previous = glyph;
    }
    return pen;
}

void PixelFont::Layout(std::string_view text, TextAlign align, glm::vec2 anchor, float pixelHeight,
                       std::vector<GlyphQuad>& out) {
    if (font_ == nullptr || !Handles(pixelHeight)) return;
    // 11.6 becomes 12. Handles has limited the input, so the result lies between 4 and 40.
    const int px = static_cast<int>(std::lround(pixelHeight));
    const Strike& strike = StrikeFor(px);
    const float size = static_cast<float>(px);
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const float blockHeight = size + static_cast<float>(lines - 1) * strike.lineAdvance;
    // Whole-pixel baselines and pen positions put every texel on exactly one pixel.
    float baseline = std::round(anchor.y + blockHeight * 0.5f - strike.ascent);
    const float inv = 1.0f / static_cast<float>(kAtlasSize);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const float width = LineWidth(line, strike);
        float pen = anchor.x + (align == TextAlign::Left     ? 0.0f
                                : align == TextAlign::Center ? -0.5f * width
                                                             : -width);
        int previous = -1;
        for (size_t pos = 0; pos < line.size();) {
            const int glyph = FontGlyph(NextCodepoint(line, pos));
            if (previous >= 0)
                pen += static_cast<float>(stbtt_GetGlyphKernAdvance(font_.get(), previous, glyph)) *
                       strike.scale;
            const Glyph& g = GlyphFor(px, strike, glyph);
            if (g.valid) {
                // Rounding applies to the placed glyph, while the pen keeps its fraction, so
                // errors do not add up along a line.
                const float left = std::round(pen) + static_cast<float>(g.xoff);
                // yoff is y down: with the baseline at 100 and yoff -9, the top is at 109.
                const float top = baseline - static_cast<float>(g.yoff);
                // Row 0 is the top of this atlas, so the bottom edge takes the larger v, the
                // reverse of FontAtlas.
                out.push_back({left, top - static_cast<float>(g.h), left + static_cast<float>(g.w), top,
                               static_cast<float>(g.x) * inv, static_cast<float>(g.y + g.h) * inv,
                               static_cast<float>(g.x + g.w) * inv, static_cast<float>(g.y) * inv});
            }
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(font_.get(), glyph, &advance, &bearing);
            pen += static_cast<float>(advance) * strike.scale;
            previous = glyph;
        }
        baseline -= std::round(strike.lineAdvance);
        start = end + 1;
    }
}

}  // namespace coil
