#pragma once
// Haptic presets played as gamepad rumble; nothing happens without a pad.
#include "platform/sdl/Window.h"
#include "platform/services/Haptics.h"

namespace coil {

class SdlHaptics final : public IHaptics {
  public:
    explicit SdlHaptics(SdlWindow& window) : window_(window) {}
    void Play(HapticPreset preset) override;
    bool enabled = true;

  private:
    SdlWindow& window_;
};

}  // namespace coil
