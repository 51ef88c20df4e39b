#pragma once
// Vibration feedback. The window back end plays presets as rumble where the device has it;
// headless runs and tests use NullHaptics or RecordingHaptics.
// Game code: if (auto* h = engine().haptics) h->Play(HapticPreset::LightImpact);
#include <vector>

namespace coil {

enum class HapticPreset { LightImpact, MediumImpact, HeavyImpact, Selection, Success, Failure };

// "LightImpact", "MediumImpact", ...; "Unknown" for a value outside the enum.
const char* PresetName(HapticPreset preset);

class IHaptics {
  public:
    virtual ~IHaptics() = default;
    virtual void Play(HapticPreset preset) = 0;
};

class NullHaptics final : public IHaptics {
  public:
    void Play(HapticPreset) override {}
};

// Keeps every preset played, in order.
class RecordingHaptics final : public IHaptics {
  public:
    void Play(HapticPreset preset) override { played.push_back(preset); }
    void Clear() { played.clear(); }
    std::vector<HapticPreset> played;
};

}  // namespace coil
