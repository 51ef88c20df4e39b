/*
 * Turns a preset into a string literal, which callers must not free.
 */
#include "platform/services/Haptics.h"

namespace coil {

const char* PresetName(HapticPreset preset) {
    switch (preset) {
        case HapticPreset::LightImpact:
            return "LightImpact";
        case HapticPreset::MediumImpact:
            return "MediumImpact";
        case HapticPreset::HeavyImpact:
            return "HeavyImpact";
        case HapticPreset::Selection:
            return "Selection";
        case HapticPreset::Success:
            return "Success";
        case HapticPreset::Failure:
            return "Failure";
    }
    // Kept outside the switch rather than in a default case, so compilers can warn about an
    // unhandled preset.
    return "Unknown";
}

}  // namespace coil
