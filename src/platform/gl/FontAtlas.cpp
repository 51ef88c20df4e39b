/*
 * Bakes a TrueType font into one distance-field texture with metrics, turns that result into bytes
 * and back, and places text as textured quads. Build and Load fill the same tables, after which
 * the font data is no longer needed. Layout goes from code point to glyph index to quad, moving a
 * pen by kerning and advance. Metrics are divided by the bake height, so a caller multiplies by
 * the line height it wants. Glyph indices follow the order of the baked set, and the kerning table
 * relies on that order.
 */
#include "platform/gl/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/core/Utf8.h"
#include "platform/gl/FontData.h"

namespace coil {

namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kAsciiFirst = 32, kAsciiLast = 126, kAsciiCount = kAsciiLast - kAsciiFirst + 1;

// The order is part of the contract: printable ASCII comes first, so 'A' (65) gets index 33. New
// characters must be appended after it. The last group is searched for duplicates because it may
// overlap the earlier ones.
std::vector<uint32_t> BakedCodepoints() {
    std::vector<uint32_t> cps;
    for (uint32_t c = kAsciiFirst; c <= kAsciiLast; ++c) cps.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) cps.push_back(c);
    // Typographic marks that names and tips are likely to contain.
    for (uint32_t c :
         {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2122u})
        cps.push_back(c);
    // And whatever else the game's texts and bot names use.
    for (size_t i = 0; i < coilTextCodepointCount; ++i)
        if (std::find(cps.begin(), cps.end(), coilTextCodepoints[i]) == cps.end())
            cps.push_back(coilTextCodepoints[i]);
    return cps;
}

// Gives 1 for zero or less, so an atlas without a single bitmap still has a height to divide by;
// 300 gives 512.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

// Works in passes: rasterise and measure, pack, then copy pixels and set corners. Packing has to
// finish before the copy because the atlas height, which flips the rows and scales v, is unknown
// until then. A false return leaves the members as they were.
bool FontAtlas::Build(const unsigned char* ttf, size_t size, std::string& error) {
    stbtt_fontinfo font;
    // The tests run left to right, so null or too short input is turned away before stb_truetype
    // reads from the pointer.
    if (ttf == nullptr || size < 12 || stbtt_InitFont(&font, ttf, stbtt_GetFontOffsetForIndex(ttf, 0)) == 0) {
        error = "font: the embedded TrueType data could not be read";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&font, static_cast<float>(kBakePixelHeight));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    const float px = static_cast<float>(kBakePixelHeight);
    ascent_ = static_cast<float>(ascent) * scale / px;
    // TrueType descent is normally negative, so subtracting it adds to the height. The scale maps
    // ascent minus descent to the bake height, so a font without a line gap gets an advance of 1.
    lineAdvance_ = static_cast<float>(ascent - descent + lineGap) * scale / px;

    // One rasterised glyph until it is copied. xoff and yoff lead from the pen to the bitmap's top
    // left corner with y down; x and y are its packed place, counted from the top of the atlas.
    struct Bitmap {
        unsigned char* data = nullptr;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        int x = 0, y = 0;
    };
    const std::vector<uint32_t> cps = BakedCodepoints();
    std::vector<Bitmap> bitmaps(cps.size());
    glyphs_.assign(cps.size(), Glyph{});
    codepointToGlyph_.clear();
    // Field units per pixel: 128 / 6 is about 21.3. The outline lies at 128, so a point 3 pixels
    // outside reads about 64 and the field reaches 0 at the padding's edge.
    const float distScale = 128.0f / static_cast<float>(kFieldPadding);
    for (size_t i = 0; i < cps.size(); ++i) {
        Glyph& g = glyphs_[i];
        // A character the font lacks gets font glyph 0 and keeps its slot, so the indices of those
        // after it do not shift.
        g.fontGlyph = stbtt_FindGlyphIndex(&font, static_cast<int>(cps[i]));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font, g.fontGlyph, &advance, &bearing);
        g.advance = static_cast<float>(advance) * scale / px;
        Bitmap& b = bitmaps[i];
        // The result is null for a glyph without an outline, such as a space. It keeps its advance
        // but is neither packed nor drawn.
        b.data = stbtt_GetGlyphSDF(&font, scale, g.fontGlyph, kFieldPadding, 128, distScale, &b.w, &b.h,
                                   &b.xoff, &b.yoff);
        g.visible = b.data != nullptr;
        codepointToGlyph_.emplace_back(cps[i], static_cast<int>(i));
    }
    // GlyphIndex searches this list by halving, so it must be in code point order; the baked set
    // itself is not.
    std::sort(codepointToGlyph_.begin(), codepointToGlyph_.end());

    // Shelf packing, tallest first, so rows waste little height.
    std::vector<size_t> order(cps.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Indices are sorted instead of the bitmaps, so that bitmaps[i] and glyphs_[i] go on
    // describing the same character.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bitmaps[a].h > bitmaps[b].h; });
    int x = 0, y = 0, rowHeight = 0;
    for (size_t i : order) {
        Bitmap& b = bitmaps[i];
        if (b.data == nullptr) continue;
        // The extra texel keeps neighbours apart when the texture is sampled with a linear filter.
        // At x = 990 a bitmap 40 wide needs 1031 columns, so it opens a new row.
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
    // y is the top of the last row, so adding that row's height gives the space used; 700 rows
    // become 1024.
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
        // yoff counts downwards from the baseline, so it is negated for y up: yoff -40 with height
        // 50 gives a top of 40/48 and a bottom of -10/48.
        g.y1 = static_cast<float>(-b.yoff) / px;
        g.y0 = static_cast<float>(-b.yoff - b.h) / px;
        g.u0 = static_cast<float>(b.x) / static_cast<float>(width_);
        g.u1 = static_cast<float>(b.x + b.w) / static_cast<float>(width_);
        // Matches the flipped rows above: at atlas height 512, a glyph with y 0 and height 40
        // fills rows 472 to 511, so v runs from 472/512 to 1.
        g.v1 = static_cast<float>(height_ - b.y) / static_cast<float>(height_);
        g.v0 = static_cast<float>(height_ - b.y - b.h) / static_cast<float>(height_);
    }

    // -1 marks an ASCII code without a baked glyph, which GlyphIndex turns into the fallback.
    for (int c = 0; c < 128; ++c) asciiGlyph_[c] = -1;
    for (const auto& [cp, index] : codepointToGlyph_)
        if (cp < 128) asciiGlyph_[cp] = index;
    // '?' belongs to printable ASCII, so this is a real index (63 - 32 = 31) and not -1.
    fallbackGlyph_ = asciiGlyph_[static_cast<int>('?')];

    // 95 * 95 = 9025 values, taken from the font now so that layout, also after Load, needs no
    // font.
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

namespace {

constexpr char kAtlasMagic[8] = {'C', 'O', 'I', 'L', 'S', 'D', 'F', '1'};
// Far more than the baked set and its atlas hold: a bound for what Load accepts.
constexpr uint32_t kMaxGlyphs = 4096;
// Also keeps width * height within 32 bits: 4096 * 4096 is 2^24.
constexpr uint32_t kMaxSide = 4096;

// Writes the value as it lies in memory, in the machine's byte order. Reader::Get copies it back
// the same way, so both sides must name the same type.
template <typename T>
void Put(std::string& out, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A 32-bit element count, then the elements in one block, as GetAll expects them.
template <typename T>
void PutAll(std::string& out, const std::vector<T>& values) {
    Put(out, static_cast<uint32_t>(values.size()));
    if (!values.empty()) out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// A cursor over bytes it does not own. at_ never passes size_, so size_ - at_ cannot wrap below
// zero, and a failed read leaves the cursor within the data.
class Reader {
  public:
    Reader(const unsigned char* data, size_t size) : data_(data), size_(size) {}
    template <typename T>
    bool Get(T& value) {
        if (size_ - at_ < sizeof value) return false;
        std::memcpy(&value, data_ + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    template <typename T>
    bool GetAll(std::vector<T>& values, uint32_t limit) {
        uint32_t count = 0;
        // The count is checked before the resize, so a damaged one cannot ask for a huge
        // allocation. Dividing the remaining bytes avoids a product that could overflow.
        if (!Get(count) || count > limit || (size_ - at_) / sizeof(T) < count) return false;
        values.resize(count);
        if (count > 0) std::memcpy(values.data(), data_ + at_, count * sizeof(T));
        at_ += count * sizeof(T);
        return true;
    }
    bool AtEnd() const { return at_ == size_; }

  private:
    const unsigned char* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

// The order of the writes is the format. Load reads the same fields in the same order, so the two
// must change together.
std::string FontAtlas::Serialize() const {
    std::string out(kAtlasMagic, sizeof kAtlasMagic);
    Put(out, static_cast<uint32_t>(width_));
    Put(out, static_cast<uint32_t>(height_));
    Put(out, ascent_);
    Put(out, lineAdvance_);
    Put(out, static_cast<int32_t>(fallbackGlyph_));
    for (int g : asciiGlyph_) Put(out, static_cast<int32_t>(g));
    // Field by field: the structs' padding would make the bytes differ from build to build.
    Put(out, static_cast<uint32_t>(glyphs_.size()));
    for (const Glyph& g : glyphs_) {
        for (float f : {g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, g.advance}) Put(out, f);
        Put(out, static_cast<int32_t>(g.fontGlyph));
        Put(out, static_cast<uint8_t>(g.visible ? 1 : 0));
    }
    Put(out, static_cast<uint32_t>(codepointToGlyph_.size()));
    for (const auto& [cp, index] : codepointToGlyph_) {
        Put(out, cp);
        Put(out, static_cast<int32_t>(index));
    }
    PutAll(out, asciiKerning_);
    PutAll(out, pixels_);
    return out;
}

// Fills a separate atlas and moves it over this one after the last check, so a false return leaves
// the current glyphs usable. The error is set up front for all the early returns and cleared on
// success.
bool FontAtlas::Load(const unsigned char* data, size_t size, std::string& error) {
    error = "font: the baked glyph atlas is damaged";
    if (data == nullptr || size < sizeof kAtlasMagic ||
        std::memcmp(data, kAtlasMagic, sizeof kAtlasMagic) != 0)
        return false;
    Reader in(data + sizeof kAtlasMagic, size - sizeof kAtlasMagic);
    uint32_t width = 0, height = 0;
    int32_t fallback = 0, ascii[128] = {};
    FontAtlas loaded;
    if (!in.Get(width) || !in.Get(height) || !in.Get(loaded.ascent_) || !in.Get(loaded.lineAdvance_) ||
        !in.Get(fallback))
        return false;
    for (int32_t& g : ascii)
        if (!in.Get(g)) return false;
    uint32_t glyphs = 0, mapped = 0;
    // The sides are bounded here because their product serves as the pixel limit further down.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || !in.Get(glyphs) ||
        glyphs > kMaxGlyphs)
        return false;
    loaded.glyphs_.resize(glyphs);
    for (Glyph& g : loaded.glyphs_) {
        int32_t fontGlyph = 0;
        uint8_t visible = 0;
        for (float* f : {&g.x0, &g.y0, &g.x1, &g.y1, &g.u0, &g.v0, &g.u1, &g.v1, &g.advance})
            if (!in.Get(*f)) return false;
        if (!in.Get(fontGlyph) || !in.Get(visible) || visible > 1) return false;
        g.fontGlyph = fontGlyph;
        g.visible = visible == 1;
    }
    if (!in.Get(mapped) || mapped > kMaxGlyphs) return false;
    loaded.codepointToGlyph_.resize(mapped);
    for (auto& [cp, index] : loaded.codepointToGlyph_) {
        int32_t i = 0;
        if (!in.Get(cp) || !in.Get(i)) return false;
        index = i;
    }
    // The limits cap both tables; the exact sizes are compared below. Bytes left over after the
    // pixels also count as damage.
    if (!in.GetAll(loaded.asciiKerning_, kAsciiCount * kAsciiCount) ||
        !in.GetAll(loaded.pixels_, width * height) || !in.AtEnd())
        return false;
    // Every index the layout follows must land inside the tables.
    const auto glyphCount = static_cast<int32_t>(loaded.glyphs_.size());
    const auto valid = [&](int32_t g) { return g >= 0 && g < glyphCount; };
    if (loaded.pixels_.size() != static_cast<size_t>(width) * height || !valid(fallback) ||
        loaded.asciiKerning_.size() != static_cast<size_t>(kAsciiCount * kAsciiCount))
        return false;
    for (int c = 0; c < 128; ++c) {
        if (ascii[c] != -1 && !valid(ascii[c])) return false;
        // Printable ASCII must have real glyphs, as Build gives it; elsewhere -1 is accepted. Code
        // 10 may be -1, code 65 may not.
        if (c >= kAsciiFirst && c <= kAsciiLast && !valid(ascii[c])) return false;
        loaded.asciiGlyph_[c] = ascii[c];
    }
    for (const auto& [cp, index] : loaded.codepointToGlyph_)
        if (!valid(index)) return false;
    // An unsorted list would make the binary search in GlyphIndex miss characters that are
    // present.
    if (!std::is_sorted(loaded.codepointToGlyph_.begin(), loaded.codepointToGlyph_.end())) return false;
    loaded.width_ = static_cast<int>(width);
    loaded.height_ = static_cast<int>(height);
    loaded.fallbackGlyph_ = fallback;
    *this = std::move(loaded);
    error.clear();
    return true;
}

// ASCII goes through a table and the rest through a binary search; a character in neither becomes
// '?' in a built atlas. Callers can thus index glyphs_ without a check, provided the atlas is not
// empty.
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
    // Row by left glyph, column by right: 'A' then 'V' is 33 * 95 + 54 = 3189.
    return asciiKerning_[static_cast<size_t>(left * kAsciiCount + right)];
}

// Moves the pen by the same steps as Layout. If the two differ, centred and right-aligned lines
// shift.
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
    // With <=, empty text and text ending in a newline still give a last, empty line: for "a\n"
    // the second pass starts at 2, the size.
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
    // Half the block lies above y = 0. Two lines with advance 1.2 and ascent 0.8 make a block of
    // 2.2, so the baselines are 1.1 - 0.8 = 0.3 and then -0.9.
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
            // A space adds no quad but still moves the pen below.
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
