/*
 * Maps haptic presets to one rumble call on the window: low and high motor strength from 0 to 1,
 * then milliseconds. The enabled flag is read per call, so clearing it does not stop a rumble
 * already running.
 */
#include "platform/sdl/SdlHaptics.h"

namespace coil {

void SdlHaptics::Play(HapticPreset preset) {
    if (!enabled) return;
    switch (preset) {
        case HapticPreset::LightImpact:
            window_.Rumble(0.15f, 0.35f, 40);
            break;
        case HapticPreset::MediumImpact:
            window_.Rumble(0.45f, 0.6f, 90);
            break;
        case HapticPreset::HeavyImpact:
            window_.Rumble(0.8f, 0.9f, 140);
            break;
        case HapticPreset::Selection:
            window_.Rumble(0.0f, 0.2f, 20);
            break;
        case HapticPreset::Success:
            window_.Rumble(0.3f, 0.5f, 120);
            break;
        case HapticPreset::Failure:
            window_.Rumble(0.6f, 0.3f, 200);
            break;
    }
}

}  // namespace coil
