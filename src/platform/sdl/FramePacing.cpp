/*
 * Derives a fixed step that divides one displayed frame evenly, and snaps measured times within a
 * fifth of that frame onto it.
 */
#include "platform/sdl/FramePacing.h"

#include <algorithm>
#include <cmath>

namespace coil {

float FramePacing::Snap(float measured) const {
    if (!(frameTime > 0.0f) || !(std::fabs(measured - frameTime) < frameTime * 0.2f)) return measured;
    return frameTime;
}

FramePacing PaceFor(int refreshHz, int frameCap, float dataStep) {
    FramePacing p;
    p.fixedStep = dataStep;
    if (refreshHz < 24 || refreshHz > 360 || !(dataStep > 0.0f)) return p;
    const int shown = frameCap > 0 ? std::min(refreshHz, frameCap) : refreshHz;
    const float frame = 1.0f / static_cast<float>(shown);
    // At 60 Hz with 0.02 s data, 0.83 rounds to 1 step; capped to 30 fps, 1.67 rounds to 2.
    p.stepsPerFrame = std::max(1, static_cast<int>(std::lround(frame / dataStep)));
    p.fixedStep = frame / static_cast<float>(p.stepsPerFrame);
    p.frameTime = p.fixedStep * static_cast<float>(p.stepsPerFrame);
    return p;
}

}  // namespace coil
