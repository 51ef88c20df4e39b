#include "platform/audio/Audio.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/settings/Settings.h"

namespace coil {

const char* SoundName(SoundId id) {
    switch (id) {
        case SoundId::Eat:
            return "Eat";
        case SoundId::Death:
            return "Death";
        case SoundId::Kill:
            return "Kill";
        case SoundId::Tap:
            return "Tap";
        case SoundId::Tier:
            return "Tier";
    }
    return "Unknown";
}

std::vector<SoundId> RecordingAudio::Ids() const {
    std::vector<SoundId> ids;
    for (const Played& p : played) ids.push_back(p.id);
    return ids;
}

void PlaySound(const Engine& engine, SoundId id, float pitch, float gain) {
    if (IAudio* a = engine.audio) a->Play(id, pitch, gain);
}

float VolumeSetting(const Settings& settings, const std::function<void(const std::string&)>& log) {
    int value = settings.GetInt(kVolumeKey, kDefaultVolume);
    if (value < 0 || value > 100) {
        if (log)
            log("settings: \"volume\" is " + std::to_string(value) + ", expected 0 to 100; using " +
                std::to_string(kDefaultVolume));
        value = kDefaultVolume;
    }
    return static_cast<float>(value) / 100.0f;
}

}  // namespace coil
