#include "platform/web/WebHaptics.h"

#include <emscripten.h>
#include <emscripten/em_js.h>

namespace coil {

namespace {

// Pulse, pause, pulse in milliseconds; a zero second pulse means one pulse only.
// JavaScript inside: clang-format would split its operators.
// clang-format off
EM_JS(void, coil_vibrate, (int first, int pause, int second), {
    if (typeof navigator === "undefined" || typeof navigator.vibrate !== "function") return;
    // Before the first tap the browser refuses and logs a warning for every call.
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    try {
        navigator.vibrate(second > 0 ? [first, pause, second] : first);
    } catch (e) {
    }
});
// clang-format on

}  // namespace

void WebHaptics::Play(HapticPreset preset) {
    if (!enabled) return;
    switch (preset) {
        case HapticPreset::Selection:
            coil_vibrate(5, 0, 0);
            break;
        case HapticPreset::LightImpact:
            coil_vibrate(10, 0, 0);
            break;
        case HapticPreset::MediumImpact:
            coil_vibrate(20, 0, 0);
            break;
        case HapticPreset::HeavyImpact:
            coil_vibrate(35, 0, 0);
            break;
        case HapticPreset::Success:
            coil_vibrate(15, 60, 15);
            break;
        case HapticPreset::Failure:
            coil_vibrate(40, 60, 40);
            break;
    }
}

}  // namespace coil
