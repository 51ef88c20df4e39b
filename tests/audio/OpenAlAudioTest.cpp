// The OpenAL back end, mixed into memory through openal-soft's loopback device.
#ifdef COIL_HAVE_OPENAL
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/OpenAlAudio.h"
#include "platform/audio/Synth.h"

namespace coil {
namespace {

constexpr int kRate = 48000;

struct Mix {
    std::vector<float> left;  // the two channels carry the same centred effect
    float Peak() const {
        float p = 0;
        for (float v : left) p = std::max(p, std::abs(v));
        return p;
    }
    // Seconds from the first to the last sample above a small threshold.
    double Span() const {
        size_t first = left.size(), last = 0;
        for (size_t i = 0; i < left.size(); ++i)
            if (std::abs(left[i]) > 1e-3f) {
                first = std::min(first, i);
                last = i;
            }
        return first > last ? 0.0 : static_cast<double>(last - first) / kRate;
    }
    // The first and last sample that is not silence: where the effect steps in and out.
    float Onset() const {
        for (float v : left)
            if (std::abs(v) > kSilence) return std::abs(v);
        return 0.0f;
    }
    float Offset() const {
        for (auto it = left.rbegin(); it != left.rend(); ++it)
            if (std::abs(*it) > kSilence) return std::abs(*it);
        return 0.0f;
    }
    static constexpr float kSilence = 1e-5f;
    int ZeroCrossings() const {
        int n = 0;
        for (size_t i = 1; i < left.size(); ++i) n += (left[i - 1] < 0) != (left[i] < 0) ? 1 : 0;
        return n;
    }
};

class LoopbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!audio.OpenLoopback(kRate, [this](const std::string& l) { log.push_back(l); }))
            GTEST_SKIP() << "no loopback device: " << (log.empty() ? "" : log.front());
    }
    Mix Render(double seconds) {
        const int frames = static_cast<int>(seconds * kRate);
        std::vector<float> stereo(static_cast<size_t>(frames) * 2);
        EXPECT_TRUE(audio.Render(stereo.data(), frames));
        Mix m;
        for (int i = 0; i < frames; ++i) m.left.push_back(stereo[static_cast<size_t>(i) * 2]);
        return m;
    }
    Mix PlayAndRender(SoundId id, float pitch = 1.0f, double seconds = 1.5) {
        audio.Play(id, pitch);
        return Render(seconds);
    }
    OpenAlAudio audio;
    std::vector<std::string> log;
};

TEST_F(LoopbackTest, EachEffectSoundsForItsLengthWithoutClipping) {
    audio.SetVolume(1.0f);
    for (SoundId id : {SoundId::Eat, SoundId::Death, SoundId::Kill, SoundId::Tap, SoundId::Tier}) {
        SCOPED_TRACE(SoundName(id));
        const Mix m = PlayAndRender(id);
        EXPECT_GT(m.Peak(), 0.3f * synth::PeakOf(id));
        EXPECT_LE(m.Peak(), synth::PeakOf(id) * 1.05f);
        EXPECT_NEAR(m.Span(), synth::DurationOf(id), 0.25 * synth::DurationOf(id) + 0.005);
    }
}

// A step into or out of silence is a click: every effect, at every pitch, glides in and out
// from zero, and so does a mute or a volume change in the middle of one.
constexpr float kClick = 0.005f;

TEST_F(LoopbackTest, EveryEffectStartsAndEndsAtZero) {
    audio.SetVolume(1.0f);
    for (SoundId id : {SoundId::Eat, SoundId::Death, SoundId::Kill, SoundId::Tap, SoundId::Tier})
        for (float pitch : {0.5f, 1.0f, 1.37f, 2.0f}) {
            SCOPED_TRACE(std::string(SoundName(id)) + " at pitch " + std::to_string(pitch));
            const Mix m = PlayAndRender(id, pitch, 2.5);
            ASSERT_GT(m.Peak(), 0.1f);
            EXPECT_LT(m.Onset(), kClick);
            EXPECT_LT(m.Offset(), kClick);
        }
}

TEST_F(LoopbackTest, AMuteOrAVolumeChangeMidEffectGlides) {
    audio.SetVolume(1.0f);
    audio.Play(SoundId::Death);
    Render(0.15);
    audio.SetMuted(true);
    const Mix muted = Render(0.2);
    EXPECT_LT(muted.Offset(), kClick) << "the mute fades the effect out";
    audio.SetMuted(false);
    const Mix back = Render(0.05);
    EXPECT_LT(back.Onset(), kClick) << "the rest of it fades back in";
    Render(1.0);

    // A fivefold volume step mid-effect: no step between samples beyond the effect's own.
    audio.SetVolume(0.2f);
    audio.Play(SoundId::Death);
    Mix change = Render(0.05);
    const float before = change.Peak();
    audio.SetVolume(1.0f);
    const Mix after = Render(0.05);
    change.left.insert(change.left.end(), after.left.begin(), after.left.end());
    float step = 0;
    for (size_t i = 1; i < change.left.size(); ++i)
        step = std::max(step, std::abs(change.left[i] - change.left[i - 1]));
    EXPECT_GT(after.Peak(), 2 * before);
    EXPECT_LT(step, 0.1f) << "the volume glides";
}

// Twelve long effects hold every voice: more effects then find none free and are dropped, and
// the twelve sound exactly as they would alone; nothing is cut while it sounds.
TEST_F(LoopbackTest, ABusyMixCutsNoVoiceThatStillSounds) {
    audio.SetVolume(1.0f);
    auto fill = [&] {
        Mix m;
        for (int i = 0; i < OpenAlAudio::kVoices; ++i) {
            audio.Play(SoundId::Death, 1.0f, 0.15f);
            const Mix part = Render(0.035);
            m.left.insert(m.left.end(), part.left.begin(), part.left.end());
        }
        return m;
    };
    const Mix alone = fill();
    const Mix aloneRest = Render(1.2);
    ASSERT_EQ(Render(0.1).Peak(), 0.0f);

    const Mix busy = fill();
    for (SoundId id : {SoundId::Tap, SoundId::Eat, SoundId::Kill, SoundId::Tier}) audio.Play(id);
    const Mix busyRest = Render(1.2);
    ASSERT_EQ(busy.left.size(), alone.left.size());
    float apart = 0;
    for (size_t i = 0; i < aloneRest.left.size(); ++i)
        apart = std::max(apart, std::abs(aloneRest.left[i] - busyRest.left[i]));
    EXPECT_LT(apart, 1e-4f) << "an effect took a voice that still sounded";
    EXPECT_LT(busyRest.Offset(), kClick);

    EXPECT_GT(PlayAndRender(SoundId::Tap, 1.0f, 0.2).Peak(), 0.1f) << "voices that played out are free again";
}

TEST_F(LoopbackTest, VolumeScalesAndMuteSilences) {
    audio.SetVolume(1.0f);
    const float full = PlayAndRender(SoundId::Kill).Peak();
    audio.SetVolume(0.5f);
    EXPECT_NEAR(PlayAndRender(SoundId::Kill).Peak(), 0.5f * full, 0.05f * full);
    audio.SetMuted(true);
    EXPECT_EQ(PlayAndRender(SoundId::Kill).Peak(), 0.0f);
    audio.SetMuted(false);
    EXPECT_NEAR(PlayAndRender(SoundId::Kill).Peak(), 0.5f * full, 0.05f * full)
        << "the volume outlives a mute";
    for (float bad : {-1.0f, NAN}) audio.SetVolume(bad);
    EXPECT_EQ(audio.volume(), 0.0f);
}

TEST_F(LoopbackTest, HigherPitchIsShorterAndHigher) {
    const Mix base = PlayAndRender(SoundId::Eat, 1.0f, 0.5);
    const Mix high = PlayAndRender(SoundId::Eat, 1.5f, 0.5);
    EXPECT_NEAR(high.Span() * 1.5, base.Span(), 0.15 * base.Span());
    EXPECT_NEAR(static_cast<double>(high.ZeroCrossings()), base.ZeroCrossings(), 0.2 * base.ZeroCrossings())
        << "the same cycles in less time";
}

TEST_F(LoopbackTest, BusyMomentsStayBelowFullScale) {
    audio.SetVolume(1.0f);
    const float one = PlayAndRender(SoundId::Eat).Peak();
    for (int i = 0; i < 20; ++i) audio.Play(SoundId::Eat);
    EXPECT_NEAR(Render(1.0).Peak(), one, 0.01f) << "a burst of meals in one step is one pop";

    // A kill that drops food into the mouth, the player dying a moment later, a tap: at the
    // default volume the mix keeps its head room.
    audio.SetVolume(0.8f);
    audio.Play(SoundId::Kill);
    audio.Play(SoundId::Eat);
    audio.Play(SoundId::Death);
    audio.Play(SoundId::Tap);
    EXPECT_LT(Render(1.0).Peak(), 1.0f);

    // More effects than voices: those that find no quiet voice are dropped, and all of them end.
    for (int i = 0; i < 3 * OpenAlAudio::kVoices; ++i) {
        audio.Play(static_cast<SoundId>(i % kSoundCount), 1.0f, 0.2f);
        Render(0.01);
    }
    Render(1.5);
    EXPECT_EQ(Render(0.1).Peak(), 0.0f) << "everything has finished";
}

TEST(OpenAlAudio, NoDeviceMeansSilenceAndOneLine) {
    std::vector<std::string> log;
    OpenAlAudio audio;
    EXPECT_FALSE(audio.Open([&](const std::string& l) { log.push_back(l); }, "coil: no such sound device"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("without sound"), std::string::npos) << log[0];
    EXPECT_FALSE(audio.active());
    audio.SetVolume(0.3f);
    audio.SetMuted(true);
    audio.SetMuted(false);
    audio.Play(SoundId::Death, 1.0f, 1.0f);
    float out[8] = {};
    EXPECT_FALSE(audio.Render(out, 4));
    EXPECT_EQ(log.size(), 1u) << "calls on a silent back end say nothing more";
    EXPECT_FLOAT_EQ(audio.volume(), 0.3f);
}

}  // namespace
}  // namespace coil
#endif
