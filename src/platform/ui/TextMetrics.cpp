/*
 * Reads the embedded font once into tables of advances and kerning in line heights, so that
 * measuring needs no font handle afterwards. LineWidth adds up one line from the tables, Width
 * takes the widest line and turns it into pixels, and Wrap asks Width about each line it tries.
 * When the font cannot be read the tables stay empty, which LineWidth checks before it indexes
 * them.
 */
#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/core/Utf8.h"

// The window back end holds stb's shared implementation; the core keeps a private copy for
// measuring, so a headless build needs no renderer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

extern "C" {
extern const unsigned char coilFontData[];
extern const size_t coilFontDataSize;
extern const unsigned int coilTextCodepoints[];
extern const size_t coilTextCodepointCount;
}

namespace coil {

namespace {

constexpr uint32_t kMeasured = 0x250;  // Latin scripts; names and tips stay within them
constexpr int kAsciiFirst = 32, kAsciiLast = 126, kAsciiCount = kAsciiLast - kAsciiFirst + 1;

}  // namespace

const TextMetrics& TextMetrics::Default() {
    static const TextMetrics metrics;
    return metrics;
}

TextMetrics::TextMetrics() {
    stbtt_fontinfo font;
    // The size is tested first, so stb never looks into data shorter than 12 bytes.
    if (coilFontDataSize < 12 ||
        stbtt_InitFont(&font, coilFontData, stbtt_GetFontOffsetForIndex(coilFontData, 0)) == 0)
        return;  // ok() is false; widths then fall back to half a line per character
    // Line units: the renderer scales the font so that ascent - descent is one line height.
    const float scale = stbtt_ScaleForPixelHeight(&font, 1.0f);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    // The scale makes ascent - descent equal 1, so this is 1 plus the font's line gap: ascent 800,
    // descent -200 and gap 90 give 1.09.
    lineAdvance_ = static_cast<float>(ascent - descent + lineGap) * scale;
    advance_.assign(kMeasured, 0.0f);
    for (uint32_t c = 0; c < kMeasured; ++c) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(c), &advance, &bearing);
        advance_[c] = static_cast<float>(advance) * scale;
    }
    for (size_t i = 0; i < coilTextCodepointCount; ++i) {
        const uint32_t c = coilTextCodepoints[i];
        // Already in advance_, which is indexed directly by codepoint.
        if (c < kMeasured) continue;
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(c), &advance, &bearing);
        textAdvance_.emplace_back(c, static_cast<float>(advance) * scale);
    }
    // LineWidth's binary search needs this order, whatever order the codepoint list has.
    std::sort(textAdvance_.begin(), textAdvance_.end());
    fallback_ = advance_['?'];
    asciiKerning_.assign(static_cast<size_t>(kAsciiCount * kAsciiCount), 0.0f);
    for (int a = 0; a < kAsciiCount; ++a)
        for (int b = 0; b < kAsciiCount; ++b)
            asciiKerning_[static_cast<size_t>(a * kAsciiCount + b)] =
                static_cast<float>(stbtt_GetCodepointKernAdvance(&font, a + kAsciiFirst, b + kAsciiFirst)) *
                scale;
}

float TextMetrics::LineWidth(std::string_view line) const {
    float pen = 0.0f;
    int previous = -1;
    for (size_t pos = 0; pos < line.size();) {
        // Moves pos past the character it reads; the loop has no other step.
        const uint32_t cp = NextCodepoint(line, pos);
        if (advance_.empty()) {
            pen += 0.5f;
            continue;
        }
        const bool ascii = cp >= kAsciiFirst && cp <= kAsciiLast;
        // The row is the left character, the column the right one: for "AV" that is 33 * 95 + 86 -
        // 32 = 3189.
        if (ascii && previous >= 0)
            pen += asciiKerning_[static_cast<size_t>(previous * kAsciiCount + static_cast<int>(cp) -
                                                     kAsciiFirst)];
        if (cp < kMeasured) {
            pen += advance_[cp];
        } else {
            // Pairs compare by codepoint first, and an advance of 0 sorts no later than a real
            // one, so the search lands on the entry for cp if there is one.
            const auto it =
                std::lower_bound(textAdvance_.begin(), textAdvance_.end(), std::make_pair(cp, 0.0f));
            pen += it != textAdvance_.end() && it->first == cp ? it->second : fallback_;
        }
        // Anything outside ASCII resets this to -1, so no kerning is looked up across it.
        previous = ascii ? static_cast<int>(cp) - kAsciiFirst : -1;
    }
    return pen;
}

float TextMetrics::Width(std::string_view text, float pixelHeight) const {
    float widest = 0.0f;
    size_t start = 0;
    // With <= a text ending in '\n' still gets its empty last line, and an empty text one pass;
    // end + 1 then goes past the size and stops the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, LineWidth(text.substr(start, end - start)));
        start = end + 1;
    }
    return widest * pixelHeight;
}

float TextMetrics::BlockHeight(int lines, float pixelHeight) const {
    // The first line counts as 1 and each further one adds the advance: 3 lines at 20 pixels with
    // an advance of 1.2 take (1 + 2 * 1.2) * 20 = 68. Fewer than one line counts as one.
    return (1.0f + static_cast<float>(std::max(lines, 1) - 1) * lineAdvance_) * pixelHeight;
}

std::string TextMetrics::Wrap(std::string_view text, float pixelHeight, float maxWidth) const {
    std::string out;
    out.reserve(text.size() + 8);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        size_t pos = 0;
        while (pos <= paragraph.size()) {
            const size_t space = std::min(paragraph.find(' ', pos), paragraph.size());
            const std::string_view word = paragraph.substr(pos, space - pos);
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            // The whole candidate is measured again, so that kerning beside the space counts. With
            // room for "aa bb" but not "aa bb cc", the result is "aa bb", a break, then "cc". An
            // empty line takes its word unmeasured, or an overlong word would put an empty line
            // before itself.
            if (!line.empty() && Width(candidate, pixelHeight) > maxWidth) {
                out += line;
                out += '\n';
                line = std::string(word);
            } else {
                line = std::move(candidate);
            }
            pos = space + 1;
        }
        out += line;
        // Added only where the text had a break, so the last paragraph gains none.
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace coil
