#pragma once
// Sound effects. The window and browser back end plays them through OpenAL; headless runs and
// tests use NullAudio or RecordingAudio. Game code: PlaySound(engine(), SoundId::Tap);
#include <functional>
#include <string>
#include <vector>

namespace coil {

class Engine;

// Every effect is synthesised when the back end opens; none comes from a file.
enum class SoundId { Eat, Death, Kill, Tap, Tier };
inline constexpr int kSoundCount = 5;

// "Eat", "Death", ...; "Unknown" for a value outside the enum.
const char* SoundName(SoundId id);

class IAudio {
  public:
    virtual ~IAudio() = default;
    // pitch 1 plays the effect as made (0.5..2 honoured); gain 0..1 on top of the volume.
    virtual void Play(SoundId id, float pitch = 1.0f, float gain = 1.0f) = 0;
    // Master volume, 0..1.
    virtual void SetVolume(float volume) = 0;
    // Muted output plays nothing and starts nothing; the volume is kept for later.
    virtual void SetMuted(bool muted) = 0;
};

class NullAudio final : public IAudio {
  public:
    void Play(SoundId, float, float) override {}
    void SetVolume(float) override {}
    void SetMuted(bool) override {}
};

// Keeps every effect played, in order, and the last volume and mute state.
class RecordingAudio final : public IAudio {
  public:
    struct Played {
        SoundId id;
        float pitch;
        float gain;
    };
    void Play(SoundId id, float pitch = 1.0f, float gain = 1.0f) override {
        played.push_back({id, pitch, gain});
    }
    void SetVolume(float v) override { volume = v; }
    void SetMuted(bool m) override { muted = m; }
    std::vector<SoundId> Ids() const;
    std::vector<Played> played;
    float volume = 1.0f;
    bool muted = false;
};

// Plays through the engine's audio when it has one; silence otherwise.
void PlaySound(const Engine& engine, SoundId id, float pitch = 1.0f, float gain = 1.0f);

}  // namespace coil
