/*
 * Keeps recent frame times in parallel vectors that fill up to the capacity and then wrap round,
 * so that one index is the same frame in each. The statistics work on copies and ignore frame
 * order, so calling them never disturbs the ring.
 */
#include "app/FrameTimes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace coil {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    // Values before `middle` are now no greater than it, so the largest of them is the lower
    // middle: 4, 1, 3, 2 gives 3 and 2, hence 2.5.
    std::nth_element(v.begin(), middle, v.end());
    if (v.size() % 2 == 1) return *middle;
    return (*middle + *std::max_element(v.begin(), middle)) * 0.5;
}

namespace {

// Nearest rank: the value that `q` of the frames do not exceed.
double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    const size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
    // Ranks count from 1: ten values at 0.95 give ceil(9.5) = 10, index 9. The clamp keeps a rank
    // of 0 from stepping before the start.
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(std::clamp<size_t>(rank, 1, v.size()) - 1);
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

}  // namespace

void FrameTimes::Add(double logicMs, double drawMs, double buildMs) {
    if (logic_.size() < capacity_) {
        logic_.push_back(logicMs);
        draw_.push_back(drawMs);
        build_.push_back(buildMs);
        // Build time is left out because the draw time already contains it.
        total_.push_back(logicMs + drawMs);
        return;
    }
    // With no capacity there is no slot to write, and the modulo below would divide by zero.
    if (capacity_ == 0) return;
    logic_[next_] = logicMs;
    draw_[next_] = drawMs;
    build_[next_] = buildMs;
    total_[next_] = logicMs + drawMs;
    // Once the vectors are full, `next_` is the oldest frame, the next to be overwritten.
    next_ = (next_ + 1) % capacity_;
}

double FrameTimes::MedianLogic() const {
    return Median(logic_);
}
double FrameTimes::MedianDraw() const {
    return Median(draw_);
}
double FrameTimes::MedianBuild() const {
    return Median(build_);
}
double FrameTimes::MedianTotal() const {
    return Median(total_);
}
double FrameTimes::MeanTotal() const {
    if (total_.empty()) return 0;
    double sum = 0;
    for (double ms : total_) sum += ms;
    return sum / static_cast<double>(total_.size());
}
double FrameTimes::P95Total() const {
    return Percentile(total_, 0.95);
}
double FrameTimes::P95Logic() const {
    return Percentile(logic_, 0.95);
}
double FrameTimes::P95Draw() const {
    return Percentile(draw_, 0.95);
}
double FrameTimes::P99Logic() const {
    return Percentile(logic_, 0.99);
}
double FrameTimes::P99Draw() const {
    return Percentile(draw_, 0.99);
}
double FrameTimes::P99Build() const {
    return Percentile(build_, 0.99);
}

}  // namespace coil
