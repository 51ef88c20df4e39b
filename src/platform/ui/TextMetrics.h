#pragma once
// Widths of UI text in the game's embedded font, without a GPU, so that labels can be wrapped
// and kept on screen by the UI model itself (and in headless tests). Widths match what the
// renderer lays out: advance widths and kerning of the same font, in pixels of a line height.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace coil {

class TextMetrics {
  public:
    // The embedded font, read once on first use.
    static const TextMetrics& Default();

    // Width of the widest line ('\n' breaks lines) at a line height of `pixelHeight`.
    float Width(std::string_view text, float pixelHeight) const;
    // Distance between the baselines of two lines, in line heights (the renderer's spacing).
    float LineAdvance() const { return lineAdvance_; }
    // Height of a block of `lines` lines at `pixelHeight`, as the renderer draws it.
    float BlockHeight(int lines, float pixelHeight) const;

    // Breaks `text` at spaces so that no line is wider than `maxWidth`; a word wider than that
    // stands on a line of its own (never cut). Existing '\n' are kept. Lines come back joined by '\n'.
    std::string Wrap(std::string_view text, float pixelHeight, float maxWidth) const;

    bool ok() const { return !advance_.empty(); }

  private:
    TextMetrics();
    float LineWidth(std::string_view line) const;  // in line heights

    // Per codepoint below 0x250 (Latin), in line heights; others, unless the texts use them, the
    // '?' width.
    std::vector<float> advance_;
    // Beyond the measured Latin range: the characters the game's texts use, sorted.
    std::vector<std::pair<uint32_t, float>> textAdvance_;
    std::vector<float> asciiKerning_;  // [left - 32][right - 32]
    float fallback_ = 0.5f;
    float lineAdvance_ = 1.0f;
};

}  // namespace coil
