#include "platform/audio/RisingPitch.h"

#include <algorithm>
#include <cmath>

namespace coil {

float RisingPitch::Next(double now) {
    // A clock that went back (a new scene) counts as a pause.
    const double since = now - last_;
    const bool quick = steps_ >= 0 && since >= 0 && since <= window;
    steps_ = quick ? std::min(steps_ + 1, std::max(0, maxSteps)) : 0;
    last_ = now;
    return std::exp2(static_cast<float>(steps_) * semitonesPerStep / 12.0f);
}

}  // namespace coil
