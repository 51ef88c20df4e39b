#pragma once
// Haptics on phones' browsers: the Vibration API where the browser has it (Android), nothing
// where it does not (iOS, desktop). Asks for no permission; browsers ignore it before a tap.
#include "platform/services/Haptics.h"

namespace coil {

class WebHaptics final : public IHaptics {
  public:
    void Play(HapticPreset preset) override;
    bool enabled = true;
};

}  // namespace coil
