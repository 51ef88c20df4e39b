#include "platform/audio/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/audio/Synth.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/em_js.h>
#else
#include <AL/alext.h>
#include <dlfcn.h>

#include <cstdlib>
#endif

#ifdef __EMSCRIPTEN__
// emscripten's OpenAL has no loopback device.
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#endif

namespace coil {

namespace {

constexpr int kDefaultRate = 44100;

#ifdef __EMSCRIPTEN__
// Browsers keep an audio context suspended until the page is touched. emscripten resumes it on
// a key, mouse press or touch start; iOS only lets a touch's end or a pointer's lift do it, so
// those resume it too. JavaScript inside: clang-format would split its operators.
// clang-format off
EM_JS(void, coil_resume_audio_on_tap, (), {
    var resume = function() {
        if (typeof AL === "undefined" || !AL.contexts) return;
        for (var id in AL.contexts) {
            var c = AL.contexts[id];
            if (c && c.audioCtx && c.audioCtx.state === "suspended") c.audioCtx.resume();
        }
    };
    ["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "keydown"].forEach(function(name) {
        document.addEventListener(name, resume, true);
    });
});
// Web Audio applies a gain set on its own at the next render quantum, a step that clicks
// through whatever plays (a pause's mute mid-effect): the listener's gain glides instead.
EM_JS(void, coil_glide_listener_gain, (float gain), {
    if (typeof AL === "undefined" || !AL.currentCtx || !AL.currentCtx.gain) return;
    var param = AL.currentCtx.gain.gain;
    var now = AL.currentCtx.audioCtx.currentTime;
    var from = param.value;
    param.cancelScheduledValues(now);
    param.setValueAtTime(from, now);
    param.linearRampToValueAtTime(gain, now + 0.01);
});
// clang-format on
#endif

#ifndef __EMSCRIPTEN__
// openal-soft and the ALSA library it loads each print several lines when a machine has no
// sound card; the game says it in one. Someone who sets ALSOFT_LOGLEVEL gets them all back.
void NoAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietLibraryLogs() {
    if (std::getenv("ALSOFT_LOGLEVEL") != nullptr) return;
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // read once, at the library's first call
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    // Left open: openal-soft loads the same library and must find the handler in place.
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY))
        if (auto set = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(NoAlsaMessage);
}
#endif

float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

struct OpenAlAudio::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    int rate = kDefaultRate;
    uint64_t renderedFrames = 0;  // a loopback device's clock
    std::array<ALuint, kSoundCount> buffers{};
    std::array<ALuint, kVoices> sources{};
    // What each voice plays, by the game's clock: the library's own state lags in the browser.
    struct Voice {
        int sound = -1;  // none yet
        double startedAt = 0;
        float pitch = 1, gain = 0;
    };
    std::array<Voice, kVoices> voices{};
    // Per effect, the loudest sample from each millisecond on to its end.
    std::array<std::vector<float>, kSoundCount> tails;
    std::array<double, kSoundCount> lastStart{};
    bool haveBuffers = false, haveSources = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

    double Now() const {
        if (loopback) return static_cast<double>(renderedFrames) / rate;
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void MakeCurrent() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }
    ~Device() {
        if (context != nullptr) {
            MakeCurrent();
            if (haveSources) {
                alSourceStopv(kVoices, sources.data());
                alDeleteSources(kVoices, sources.data());
            }
            if (haveBuffers) alDeleteBuffers(kSoundCount, buffers.data());
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device != nullptr) alcCloseDevice(device);
    }
};

OpenAlAudio::OpenAlAudio() = default;
OpenAlAudio::~OpenAlAudio() = default;

bool OpenAlAudio::active() const {
    return device_ != nullptr;
}

void OpenAlAudio::Close() {
    device_.reset();
}

bool OpenAlAudio::Open(const Log& log, const char* deviceName) {
    Close();
#ifndef __EMSCRIPTEN__
    QuietLibraryLogs();
#endif
    auto d = std::make_unique<Device>();
    d->device = alcOpenDevice(deviceName);
    if (d->device == nullptr) {
        if (log) log("no sound device; playing without sound");
        return false;
    }
    d->context = alcCreateContext(d->device, nullptr);
    if (d->context == nullptr || alcMakeContextCurrent(d->context) == ALC_FALSE) {
        if (log) log("the sound device would not start; playing without sound");
        return false;
    }
    ALCint rate = 0;
    alcGetIntegerv(d->device, ALC_FREQUENCY, 1, &rate);
    d->rate = rate > 0 ? rate : kDefaultRate;
    device_ = std::move(d);
#ifdef __EMSCRIPTEN__
    coil_resume_audio_on_tap();
#endif
    return Start(log);
}

bool OpenAlAudio::OpenLoopback(int sampleRate, const Log& log) {
    Close();
#ifdef __EMSCRIPTEN__
    (void)sampleRate;
    if (log) log("no loopback sound device in the browser");
    return false;
#else
    QuietLibraryLogs();
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
        if (log) log("the OpenAL library has no loopback device");
        return false;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto d = std::make_unique<Device>();
    d->renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    d->device = openLoopback != nullptr ? openLoopback(nullptr) : nullptr;
    if (d->device == nullptr || d->renderSamples == nullptr) {
        if (log) log("the loopback sound device would not open");
        return false;
    }
    d->loopback = true;
    d->rate = std::clamp(sampleRate, synth::kMinSampleRate, synth::kMaxSampleRate);
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 d->rate,
                                 0};
    d->context = alcCreateContext(d->device, attributes);
    if (d->context == nullptr || alcMakeContextCurrent(d->context) == ALC_FALSE) {
        if (log) log("the loopback sound device would not start");
        return false;
    }
    device_ = std::move(d);
    return Start(log);
#endif
}

bool OpenAlAudio::Start(const Log& log) {
    Device& d = *device_;
    alGetError();
    alGenBuffers(kSoundCount, d.buffers.data());
    d.haveBuffers = alGetError() == AL_NO_ERROR;
    for (int i = 0; i < kSoundCount && d.haveBuffers; ++i) {
        const std::vector<float> samples = synth::Render(static_cast<SoundId>(i), d.rate);
        const std::vector<short> pcm = synth::ToPcm16(samples);
        alBufferData(d.buffers[static_cast<size_t>(i)], AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(short)), d.rate);
        d.tails[static_cast<size_t>(i)] = synth::TailPeaks(samples, d.rate / 1000);
    }
    alGenSources(kVoices, d.sources.data());
    d.haveSources = alGetError() == AL_NO_ERROR;
    if (!d.haveBuffers || !d.haveSources) {
        if (log) log("the sound device could not take the effects; playing without sound");
        Close();
        return false;
    }
    for (ALuint s : d.sources) {
        // Effects are not placed in the world: every voice sits on the listener.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    d.lastStart.fill(-1.0);
    ApplyGain();
    return true;
}

bool OpenAlAudio::Render(float* out, int frames) {
    if (!device_ || !device_->loopback || out == nullptr || frames <= 0) return false;
    device_->renderSamples(device_->device, out, frames);
    device_->renderedFrames += static_cast<uint64_t>(frames);
    return true;
}

void OpenAlAudio::Play(SoundId id, float pitch, float gain) {
    const int index = static_cast<int>(id);
    if (!device_ || muted_ || index < 0 || index >= kSoundCount) return;
    Device& d = *device_;
    const double now = d.Now();
    double& last = d.lastStart[static_cast<size_t>(index)];
    if (last >= 0 && now - last < kMinRepeatSeconds) return;

    d.MakeCurrent();
    // A free voice first; else the one whose rest is quietest, if cutting it goes unheard.
    const double margin = d.loopback ? 0.0 : kVoiceMarginSeconds;
    int voice = -1;
    float quietest = kCutLevel;
    for (size_t i = 0; i < d.voices.size(); ++i) {
        const Device::Voice& v = d.voices[i];
        if (v.sound < 0) {
            voice = static_cast<int>(i);
            break;
        }
        const std::vector<float>& tail = d.tails[static_cast<size_t>(v.sound)];
        // Milliseconds of the effect played, counting from the latest it may have started.
        const double played = (now - v.startedAt - margin) * v.pitch * 1000.0;
        const size_t at = played <= 0 ? 0 : static_cast<size_t>(played);
        const float rest = at < tail.size() ? tail[at] * v.gain : 0.0f;
        if (rest < quietest) {
            voice = static_cast<int>(i);
            quietest = rest;
            if (rest == 0.0f) break;
        }
    }
    if (voice < 0) return;
    const float p = std::clamp(Finite(pitch, 1.0f), 0.5f, 2.0f);
    const float g = std::clamp(Finite(gain, 0.0f), 0.0f, 1.0f);
    const ALuint s = d.sources[static_cast<size_t>(voice)];
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(d.buffers[static_cast<size_t>(index)]));
    alSourcef(s, AL_PITCH, p);
    alSourcef(s, AL_GAIN, g);
    alSourcePlay(s);
    d.voices[static_cast<size_t>(voice)] = {index, now, p, g};
    last = now;
}

void OpenAlAudio::SetVolume(float volume) {
    volume_ = std::clamp(Finite(volume, 0.0f), 0.0f, 1.0f);
    ApplyGain();
}

void OpenAlAudio::SetMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    ApplyGain();
}

void OpenAlAudio::ApplyGain() {
    if (!device_) return;
    device_->MakeCurrent();
#ifdef __EMSCRIPTEN__
    coil_glide_listener_gain(muted_ ? 0.0f : volume_);
#else
    // openal-soft moves a changed gain smoothly over its next update.
    alListenerf(AL_GAIN, muted_ ? 0.0f : volume_);
#endif
}

}  // namespace coil
