#include "platform/host/StepClock.h"

#include <algorithm>
#include <cmath>

namespace coil {

int StepClock::Add(double realSeconds) {
    const double step = step_;
    if (!(step > 0.0)) return 0;
    if (!std::isfinite(realSeconds) || realSeconds < 0.0) realSeconds = 0.0;
    accumulated_ += std::min(realSeconds, maxGap);
    // A hair of slack so that a display frame of exactly one step is one step, not none.
    const double due = std::floor((accumulated_ + 1e-9) / step);
    const int steps = static_cast<int>(std::min(due, static_cast<double>(maxSteps)));
    accumulated_ = std::max(0.0, accumulated_ - steps * step);
    if (due > maxSteps) accumulated_ = std::fmod(accumulated_, step);
    return steps;
}

float StepClock::Alpha() const {
    if (!(step_ > 0.0f)) return 0.0f;
    return std::clamp(static_cast<float>(accumulated_ / step_), 0.0f, 0.999f);
}

}  // namespace coil
