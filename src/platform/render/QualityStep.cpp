/*
 * Chooses how many drawing effects to show from the CPU time of recent frames. In Auto mode
 * AddFrame gathers a window of frames, takes the median and moves level_ by at most one step; the
 * fixed modes bypass this. After a drop, the next full window shows what the lost effect had cost.
 */
#include "platform/render/QualityStep.h"

#include <algorithm>
#include <vector>

namespace coil {

void QualityStep::SetMode(EffectsMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    frames_.clear();
    windowStart_ = -1.0;
}

int QualityStep::level() const {
    switch (mode_) {
        case EffectsMode::Full:
            return 0;
        case EffectsMode::Low:
            return kLevels - 1;
        case EffectsMode::Auto:
            break;
    }
    return level_;
}

DrawEffects QualityStep::EffectsAt(int level) {
    DrawEffects e;
    e.glow = level < 1;
    e.particles = level < 2;
    e.fadedLabels = level < 3;
    return e;
}

double QualityStep::Median() const {
    std::vector<double> ms;
    ms.reserve(frames_.size());
    for (const auto& f : frames_) ms.push_back(f.second);
    // An even count takes the upper middle; ms must not be empty.
    const auto middle = ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2);
    std::nth_element(ms.begin(), middle, ms.end());
    return *middle;
}

void QualityStep::AddFrame(double nowSeconds, double frameMs) {
    if (mode_ != EffectsMode::Auto) return;
    if (windowStart_ < 0.0 || nowSeconds < windowStart_) {
        frames_.clear();
        windowStart_ = nowSeconds;
    }
    frames_.emplace_back(nowSeconds, frameMs);
    // One decision per full window, each on frames drawn at the level it judges.
    if (nowSeconds - windowStart_ < kWindowSeconds) return;
    const double median = Median();
    frames_.clear();
    windowStart_ = -1.0;  // the next window starts with the next frame
    // With a 10 ms budget, a median of 12 drops level 0 to 1. If the next median is 7 the cost is
    // 5, and the effect returns once median + 5 is at most 8.
    if (medianBeforeDrop_ >= 0.0) {
        cost_[static_cast<size_t>(level_ - 1)] = std::max(0.0, medianBeforeDrop_ - median);
        medianBeforeDrop_ = -1.0;
    }
    if (median > budgetMs_ && level_ < kLevels - 1) {
        medianBeforeDrop_ = median;
        ++level_;
    } else if (level_ > 0 && median + cost_[static_cast<size_t>(level_ - 1)] <= budgetMs_ * kRoom) {
        --level_;
    }
}

}  // namespace coil
