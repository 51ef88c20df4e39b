/*
 * Turns a 64-bit state into 32-bit draws and fits those to float or integer ranges. Results depend
 * on the seed and on how many draws came before, so an extra draw shifts the ones after it.
 */
#include "platform/core/Random.h"

namespace coil {

// PCG32 (XSH RR): small, fast and fully defined.
void Random::Seed(uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += seed ^ 0x853c49e6748fea9bULL;
    NextU32();
}

uint32_t Random::NextU32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Range(float a, float b) {
    // 24 bits over [0, 2^24] inclusive so both ends can come out.
    const uint32_t r = NextU32() % ((1u << 24) + 1u);
    const float t = static_cast<float>(r) / static_cast<float>(1u << 24);
    const float v = a + (b - a) * t;
    if (t >= 1.0f) return b;
    return v;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    // Rejection keeps the draw uniform.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    // With span 3 the limit is 4294967295, so just that one value is drawn again.
    do {
        r = NextU32();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(r % span));
}

}  // namespace coil
