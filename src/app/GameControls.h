#pragma once
// The game's own bindings: steering, pause, confirm and back as actions of the platform's
// input actions, in a map of their own ("GameControls", beside the pointer asset's
// "DefaultMap"). Back ends send raw keys and pad buttons (WindowEvents::controls); Translate
// turns them into what the host has always read (steering axes, menu keys, back), so with the
// default bindings every step gets exactly the input it got before bindings existed.
//
// Rebinding sets an action's keys to the one key pressed; the pad's bindings stay. The keys are
// kept in the settings file as usage ids under a version, each entry bounded to the key table.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/WindowEvents.h"

namespace coil {

class InputAction;
class InputActionAsset;
class Settings;

// The Controls page's words: keys of the game data's texts table.
struct ControlsText {
    static constexpr const char* kControls = "Controls";
    static constexpr const char* kPressAKey = "ControlsPressAKey";
    static constexpr const char* kBack = "ControlsBack";
    static constexpr const char* kNoKey = "ControlsNoKey";
    static constexpr const char* kMoreKeys = "ControlsMoreKeys";
    static constexpr const char* kDefaults = "ControlsDefaults";
    static constexpr std::array<const char*, 7> kActions = {
        "ActionLeft", "ActionRight", "ActionUp", "ActionDown", "ActionPause", "ActionConfirm", "ActionBack"};
};

class GameControls {
  public:
    // The actions a player can rebind, in the page's order (ControlsText::kActions).
    enum class Action : uint8_t { Left, Right, Up, Down, Pause, Confirm, Back, Count };
    static constexpr int kActionCount = static_cast<int>(Action::Count);
    static constexpr int kSettingsVersion = 1;

    GameControls();
    ~GameControls();
    GameControls(const GameControls&) = delete;
    GameControls& operator=(const GameControls&) = delete;

    // The keys the settings file holds; a damaged or unknown entry: every key at its default,
    // said in one line through `log`.
    void Load(const Settings& settings, const std::function<void(const std::string&)>& log);
    void Save(Settings& settings) const;

    // Feeds the poll's keys, pad buttons and stick into the actions and fills in what they mean:
    // steering axes, menu keys (after the back end's own; the arrows always move the focus, as
    // Tab does), back.
    void Translate(WindowEvents& events);
    // Lets go of everything held (focus lost, a page closing).
    void Release();

    // The keyboard keys of an action as a player reads them ("Left, A"), `noKey` if none.
    std::string KeysLabel(Action action, const std::string& noKey = "none") const;
    // `keyPath` ("<Keyboard>/KeyJ") becomes the action's only key; another action holding it
    // loses it. False for a path that is not a key of the table.
    bool Rebind(Action action, std::string_view keyPath);
    void ResetToDefaults();

    InputActionAsset& asset() const { return *asset_; }
    InputAction& action(Action a) const;

  private:
    std::string SettingsKey(Action action, size_t slot) const;
    // Indices into the map's bindings of an action's keyboard slots.
    std::vector<size_t> KeySlots(Action action) const;

    std::unique_ptr<InputActionAsset> asset_;
    std::array<InputAction*, kActionCount> actions_{};
    InputAction* steer_ = nullptr;  // the pad's stick
};

}  // namespace coil
