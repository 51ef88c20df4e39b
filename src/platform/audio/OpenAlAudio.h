#pragma once
// Effects through OpenAL: openal-soft on desktop, emscripten's OpenAL over Web Audio in the
// browser. Every effect is synthesised into a buffer when the device opens. Without a device
// the object stays silent: each call does nothing, and Open said why in one log line.
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/Audio.h"

namespace coil {

class OpenAlAudio final : public IAudio {
  public:
    using Log = std::function<void(const std::string&)>;

    OpenAlAudio();
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    // The default output device, or the one named. False, with one line to `log`, when it
    // cannot be opened. In the browser, output starts with the page's first tap or key.
    bool Open(const Log& log, const char* deviceName = nullptr);
    // A device that mixes into memory on request (ALC_SOFT_loopback), stereo floats at
    // `sampleRate`; false when the library has no such device.
    bool OpenLoopback(int sampleRate, const Log& log);
    // Mixes the next `frames` stereo frames of a loopback device into `out` (2 * frames floats).
    bool Render(float* out, int frames);
    void Close();
    bool active() const;

    void Play(SoundId id, float pitch = 1.0f, float gain = 1.0f) override;
    void SetVolume(float volume) override;
    void SetMuted(bool muted) override;
    float volume() const { return volume_; }
    bool muted() const { return muted_; }

    // Sounds playing at once. A new one past this takes a voice only where what still sounds
    // there is below kCutLevel; otherwise it is dropped, since cutting a voice clicks.
    static constexpr int kVoices = 12;
    static constexpr float kCutLevel = 0.005f;
    // A voice counts as sounding this long past its effect's end by the game's clock: the
    // browser starts a source at its next render quantum, or one output buffer later.
    static constexpr double kVoiceMarginSeconds = 0.05;
    // A repeat of one effect sooner than this after its last start is dropped: a dozen meals in
    // one step would otherwise stack into one loud click.
    static constexpr double kMinRepeatSeconds = 0.03;

  private:
    struct Device;
    bool Start(const Log& log);
    void ApplyGain();

    std::unique_ptr<Device> device_;
    float volume_ = 1.0f;
    bool muted_ = false;
};

}  // namespace coil
