#include "platform/gl/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Utf8.h"

namespace coil {

namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kAsciiFirst = 32, kAsciiLast = 126, kAsciiCount = kAsciiLast - kAsciiFirst + 1;

std::vector<uint32_t> BakedCodepoints() {
    std::vector<uint32_t> cps;
    for (uint32_t c = kAsciiFirst; c <= kAsciiLast; ++c) cps.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) cps.push_back(c);
    // Typographic marks that names and tips are likely to contain.
    for (uint32_t c :
         {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u})
        cps.push_back(c);
    return cps;
}

int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

bool FontAtlas::Build(const unsigned char* ttf, size_t size, std::string& error) {
    stbtt_fontinfo font;
    if (ttf == nullptr || size < 12 || stbtt_InitFont(&font, ttf, stbtt_GetFontOffsetForIndex(ttf, 0)) == 0) {
        error = "font: the embedded TrueType data could not be read";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&font, static_cast<float>(kBakePixelHeight));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    const float px = static_cast<float>(kBakePixelHeight);
    ascent_ = static_cast<float>(ascent) * scale / px;
    lineAdvance_ = static_cast<float>(ascent - descent + lineGap) * scale / px;

    struct Bitmap {
        unsigned char* data = nullptr;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        int x = 0, y = 0;
    };
    const std::vector<uint32_t> cps = BakedCodepoints();
    std::vector<Bitmap> bitmaps(cps.size());
    glyphs_.assign(cps.size(), Glyph{});
    codepointToGlyph_.clear();
    const float distScale = 128.0f / static_cast<float>(kFieldPadding);
    for (size_t i = 0; i < cps.size(); ++i) {
        Glyph& g = glyphs_[i];
        g.fontGlyph = stbtt_FindGlyphIndex(&font, static_cast<int>(cps[i]));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font, g.fontGlyph, &advance, &bearing);
        g.advance = static_cast<float>(advance) * scale / px;
        Bitmap& b = bitmaps[i];
        b.data = stbtt_GetGlyphSDF(&font, scale, g.fontGlyph, kFieldPadding, 128, distScale, &b.w, &b.h,
                                   &b.xoff, &b.yoff);
        g.visible = b.data != nullptr;
        codepointToGlyph_.emplace_back(cps[i], static_cast<int>(i));
    }
    std::sort(codepointToGlyph_.begin(), codepointToGlyph_.end());

    // Shelf packing, tallest first, so rows waste little height.
    std::vector<size_t> order(cps.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bitmaps[a].h > bitmaps[b].h; });
    int x = 0, y = 0, rowHeight = 0;
    for (size_t i : order) {
        Bitmap& b = bitmaps[i];
        if (b.data == nullptr) continue;
        if (x + b.w + 1 > kAtlasWidth) {
            x = 0;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        b.x = x;
        b.y = y;
        x += b.w + 1;
        rowHeight = std::max(rowHeight, b.h);
    }
    width_ = kAtlasWidth;
    height_ = NextPowerOfTwo(y + rowHeight);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);

    // Atlas rows are stored bottom row first, as GL textures are, so v grows with y.
    for (size_t i = 0; i < cps.size(); ++i) {
        Bitmap& b = bitmaps[i];
        if (b.data == nullptr) continue;
        for (int row = 0; row < b.h; ++row) {
            const int dstRow = height_ - 1 - (b.y + row);
            std::copy_n(b.data + row * b.w, b.w,
                        pixels_.begin() + static_cast<ptrdiff_t>(dstRow) * width_ + b.x);
        }
        stbtt_FreeSDF(b.data, nullptr);
        Glyph& g = glyphs_[i];
        g.x0 = static_cast<float>(b.xoff) / px;
        g.x1 = static_cast<float>(b.xoff + b.w) / px;
        g.y1 = static_cast<float>(-b.yoff) / px;
        g.y0 = static_cast<float>(-b.yoff - b.h) / px;
        g.u0 = static_cast<float>(b.x) / static_cast<float>(width_);
        g.u1 = static_cast<float>(b.x + b.w) / static_cast<float>(width_);
        g.v1 = static_cast<float>(height_ - b.y) / static_cast<float>(height_);
        g.v0 = static_cast<float>(height_ - b.y - b.h) / static_cast<float>(height_);
    }

    for (int c = 0; c < 128; ++c) asciiGlyph_[c] = -1;
    for (const auto& [cp, index] : codepointToGlyph_)
        if (cp < 128) asciiGlyph_[cp] = index;
    fallbackGlyph_ = asciiGlyph_[static_cast<int>('?')];

    asciiKerning_.assign(static_cast<size_t>(kAsciiCount * kAsciiCount), 0.0f);
    for (int a = 0; a < kAsciiCount; ++a)
        for (int b = 0; b < kAsciiCount; ++b) {
            const int k = stbtt_GetGlyphKernAdvance(
                &font, glyphs_[static_cast<size_t>(asciiGlyph_[a + kAsciiFirst])].fontGlyph,
                glyphs_[static_cast<size_t>(asciiGlyph_[b + kAsciiFirst])].fontGlyph);
            asciiKerning_[static_cast<size_t>(a * kAsciiCount + b)] = static_cast<float>(k) * scale / px;
        }
    return true;
}

int FontAtlas::GlyphIndex(uint32_t codepoint) const {
    if (codepoint < 128) {
        const int index = asciiGlyph_[codepoint];
        return index >= 0 ? index : fallbackGlyph_;
    }
    const auto it =
        std::lower_bound(codepointToGlyph_.begin(), codepointToGlyph_.end(), std::make_pair(codepoint, 0));
    return it != codepointToGlyph_.end() && it->first == codepoint ? it->second : fallbackGlyph_;
}

float FontAtlas::Kerning(int left, int right) const {
    // Glyph indices of printable ASCII equal codepoint - 32 by construction of the baked set.
    if (left < 0 || right < 0 || left >= kAsciiCount || right >= kAsciiCount) return 0.0f;
    return asciiKerning_[static_cast<size_t>(left * kAsciiCount + right)];
}

float FontAtlas::LineWidth(std::string_view line) const {
    float pen = 0;
    int previous = -1;
    for (size_t pos = 0; pos < line.size();) {
        const int index = GlyphIndex(NextCodepoint(line, pos));
        if (previous >= 0) pen += Kerning(previous, index);
        pen += glyphs_[static_cast<size_t>(index)].advance;
        previous = index;
    }
    return pen;
}

float FontAtlas::MeasureWidth(std::string_view text) const {
    float widest = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, LineWidth(text.substr(start, end - start)));
        start = end + 1;
    }
    return widest;
}

float FontAtlas::Layout(std::string_view text, TextAlign align, std::vector<GlyphQuad>& out) const {
    if (glyphs_.empty()) return 0.0f;
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const float blockHeight = 1.0f + static_cast<float>(lines - 1) * lineAdvance_;
    float baseline = blockHeight * 0.5f - ascent_;
    float widest = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const float width = LineWidth(line);
        widest = std::max(widest, width);
        float pen = align == TextAlign::Left ? 0.0f : align == TextAlign::Center ? -0.5f * width : -width;
        int previous = -1;
        for (size_t pos = 0; pos < line.size();) {
            const int index = GlyphIndex(NextCodepoint(line, pos));
            const Glyph& g = glyphs_[static_cast<size_t>(index)];
            if (previous >= 0) pen += Kerning(previous, index);
            if (g.visible)
                out.push_back(
                    {pen + g.x0, baseline + g.y0, pen + g.x1, baseline + g.y1, g.u0, g.v0, g.u1, g.v1});
            pen += g.advance;
            previous = index;
        }
        baseline -= lineAdvance_;
        start = end + 1;
    }
    return widest;
}

}  // namespace coil
