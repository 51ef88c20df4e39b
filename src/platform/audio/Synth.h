#pragma once
// The game's effects, made from a few sine partials under short envelopes. Pure functions of
// the effect and the sample rate, so a test can look at every sample.
#include <vector>

#include "platform/audio/Audio.h"

namespace coil::synth {

// Every effect starts and ends on exactly 0 (no click) and peaks at its PeakOf.
std::vector<float> Render(SoundId id, int sampleRate);

// The effect's length in seconds and its highest absolute sample.
float DurationOf(SoundId id);
float PeakOf(SoundId id);

// Sample rates outside this range are clamped (a bad device value must not allocate wildly).
inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 192000;

// For each block of `blockFrames` samples, the highest absolute sample from its start to the
// end: how loud the rest of an effect is from that point on.
std::vector<float> TailPeaks(const std::vector<float>& samples, int blockFrames);

// Floats in -1..1 to 16-bit PCM, rounding to nearest.
std::vector<short> ToPcm16(const std::vector<float>& samples);

}  // namespace coil::synth
