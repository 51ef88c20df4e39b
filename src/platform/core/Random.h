#pragma once
// The one shared, seedable generator. Same seed, same draws, on every platform: the draws
// are built from integer arithmetic only.
#include <cstdint>

namespace coil {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // Uniform in [a, b], both ends included.
    float Range(float a, float b);
    // Uniform in [a, b), b excluded; a when b <= a.
    int Range(int a, int b);
    // Uniform in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

  private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace coil
