/*
 * Wraps the label's text, measures the wrapped block and only then shifts its centre, since the
 * shift depends on the measured size.
 */
#include "platform/ui/TextBox.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

namespace coil {

namespace {

// Moves [center - half, center + half] inside [lo, hi]; centred when it cannot fit.
float Inside(float center, float half, float lo, float hi) {
    // Must come before std::clamp, which is undefined when its low bound lies above its high one.
    if (hi - lo < 2.0f * half) return 0.5f * (lo + hi);
    return std::clamp(center, lo + half, hi - half);
}

}  // namespace

TextBox::Block TextBox::Lay(const Label& label, Vec2 at, float pixelHeight, Vec2 screen) const {
    const TextMetrics& metrics = TextMetrics::Default();
    // A screen 500 wide with margins of 24 gives 452; the floor of 1 takes over when the margins
    // use up the screen.
    const float room = std::max(1.0f, std::min(maxWidth, screen.x - 2.0f * margin));
    Block b;
    b.text = metrics.Wrap(label.plainText(), pixelHeight, room);
    const int lines = 1 + static_cast<int>(std::count(b.text.begin(), b.text.end(), '\n'));
    b.size = {metrics.Width(b.text, pixelHeight), metrics.BlockHeight(lines, pixelHeight)};
    b.center = {Inside(at.x, 0.5f * b.size.x, margin, screen.x - margin),
                Inside(at.y, 0.5f * b.size.y, margin, screen.y - margin)};
    return b;
}

}  // namespace coil
