/*
 * Gives sound effects their names, lists the recorded ones in order and forwards play calls to the
 * engine's audio.
 */
#include "platform/audio/Audio.h"

#include <string>

#include "platform/core/Engine.h"

namespace coil {

const char* SoundName(SoundId id) {
    // Without a default case, a compiler can warn when a new SoundId has no name here.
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

}  // namespace coil
