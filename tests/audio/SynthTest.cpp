/*
 * Checks the synthesised effects and the climbing pitch as plain computations, without a sound
 * device. Rendered samples are measured against the length and peak that the synth itself reports,
 * at three sample rates, and then for repeatability, out-of-range input and conversion to 16 bits.
 * Those calls stand alone, whereas RisingPitch remembers the previous call, so its tests feed one
 * object a series of times in order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/RisingPitch.h"
#include "platform/audio/Synth.h"

namespace coil {
namespace {

constexpr SoundId kAll[] = {SoundId::Eat, SoundId::Death, SoundId::Kill, SoundId::Tap, SoundId::Tier};

// Largest magnitude in the half-open range [from, to). The end is cut to the sample count, so the
// default reaches the last sample, and an empty range gives 0.
float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

TEST(Synth, EveryEffectIsShortQuietAndStartsAndEndsWithoutAClick) {
    for (SoundId id : kAll) {
        SCOPED_TRACE(SoundName(id));
        for (int rate : {22050, 44100, 48000}) {
            const std::vector<float> s = synth::Render(id, rate);
            EXPECT_EQ(s.size(), static_cast<size_t>(std::lround(synth::DurationOf(id) * rate)));
            EXPECT_GE(synth::DurationOf(id), 0.03f);
            EXPECT_LE(synth::DurationOf(id), 1.2f);
            EXPECT_NEAR(Peak(s), synth::PeakOf(id), 1e-5f);
            EXPECT_LE(Peak(s), 0.5f) << "leaves room for a few effects at once";
            EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); }));
            ASSERT_FALSE(s.empty());
            EXPECT_EQ(s.front(), 0.0f);
            EXPECT_EQ(s.back(), 0.0f);
            // Fades in and out: the first half millisecond and the last millisecond stay low.
            const size_t halfMs = static_cast<size_t>(rate / 2000), ms = static_cast<size_t>(rate / 1000);
            // At 44100 Hz these windows are 22 and 44 samples. The subtraction in the tail check
            // relies on the effect being longer than a millisecond, which the 0.03 s minimum above
            // covers.
            EXPECT_LT(Peak(s, 0, halfMs), 0.2f * synth::PeakOf(id));
            EXPECT_LT(Peak(s, s.size() - ms), 0.2f * synth::PeakOf(id));
            // Sounds, rather than sitting near zero: most of the energy is in the first half.
            EXPECT_GT(Peak(s, 0, s.size() / 2), 0.9f * synth::PeakOf(id));
        }
    }
}

TEST(Synth, SameInputSameSamplesAndHostileRatesAreClamped) {
    EXPECT_EQ(synth::Render(SoundId::Kill, 44100), synth::Render(SoundId::Kill, 44100));
    const auto low = synth::Render(SoundId::Tap, -5);
    const auto high = synth::Render(SoundId::Tap, 2'000'000'000);
    EXPECT_EQ(low, synth::Render(SoundId::Tap, synth::kMinSampleRate));
    EXPECT_EQ(high, synth::Render(SoundId::Tap, synth::kMaxSampleRate));
    EXPECT_FALSE(synth::Render(static_cast<SoundId>(99), 44100).empty())
        << "an unknown id still makes a sound";
}

TEST(Synth, PcmRoundsAndClampsToSixteenBits) {
    const std::vector<short> pcm = synth::ToPcm16({0.0f, 1.0f, -1.0f, 2.0f, -3.0f, 0.5f});
    // Full scale is 32767 on both sides, so -1 gives -32767 and not -32768. Half scale is 16383.5
    // and rounds up to 16384.
    EXPECT_EQ(pcm, (std::vector<short>{0, 32767, -32767, 32767, -32767, 16384}));
}

TEST(RisingPitch, QuickRepeatsClimbAndAPauseStartsAgain) {
    // A call time and the step count expected after it. The second 2.1 has a gap of zero and still
    // climbs, while 2.0 comes 1.05 s after 0.95 and resets.
    struct Step {
        double at;
        int steps;
    };
    // window 0.6 s: each gap up to it continues the run; a longer one or a clock that went back
    // starts again at the bottom.
    const std::vector<Step> steps = {{0.0, 0}, {0.3, 1}, {0.9, 2}, {0.95, 3}, {2.0, 0},
                                     {2.1, 1}, {2.1, 2}, {1.0, 0}, {1.5, 1}};
    RisingPitch pitch;
    float previous = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        const float p = pitch.Next(s.at);
        EXPECT_EQ(pitch.steps(), s.steps);
        // Twelve steps make an octave: step 0 is pitch 1, and step 3 is 2^(3/12), about 1.19.
        EXPECT_FLOAT_EQ(p, std::exp2(static_cast<float>(s.steps) / 12.0f));
        if (s.steps > 0) EXPECT_GT(p, previous);
        previous = p;
    }
}

TEST(RisingPitch, StopsClimbingAtTheTop) {
    RisingPitch pitch;
    float p = 0;
    // Calls 0.1 s apart never break the run. The first is step 0, so the thirteenth reaches pitch
    // 2, and the remaining 27 must hold there.
    for (int i = 0; i < 40; ++i) p = pitch.Next(i * 0.1);
    EXPECT_EQ(pitch.steps(), pitch.maxSteps);
    EXPECT_FLOAT_EQ(p, 2.0f);
}

}  // namespace
}  // namespace coil
