#pragma once
#include <cstddef>
#include <vector>

namespace coil {

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> v);

// Per-frame CPU times of the last `capacity` frames: game logic, and draw-list building plus
// GL submission. `buildMs`, the list building (with interpolation) alone, is known where the
// caller times it apart.
class FrameTimes {
  public:
    explicit FrameTimes(size_t capacity) : capacity_(capacity) {}
    void Add(double logicMs, double drawMs, double buildMs = 0.0);
    size_t Count() const { return logic_.size(); }
    double MedianLogic() const;
    double MedianDraw() const;
    double MedianBuild() const;
    double MedianTotal() const;  // of each frame's sum, not the sum of the medians
    double P95Total() const;
    // Throttled CPUs are paused now and then rather than slowed: the median frame often
    // misses the pauses, the mean counts them in.
    double MeanTotal() const;
    double P95Logic() const;
    double P95Draw() const;
    double P99Logic() const;
    double P99Draw() const;
    double P99Build() const;

  private:
    std::vector<double> logic_, draw_, build_, total_;
    size_t capacity_;
    size_t next_ = 0;
};

}  // namespace coil
