/*
 * Builds one action map from a table of defaults and treats its keyboard bindings as numbered key
 * slots, which loading, saving, rebinding and labelling read or rewrite. The constructor fixes how
 * many slots each action has; later calls change only their paths. Held controls are released
 * before bindings are reset or rebound. For each poll, Translate feeds the raw controls into the
 * actions, then reads the actions back to fill in the same event record.
 */
#include "app/GameControls.h"

#include <algorithm>
#include <glm/common.hpp>
#include <optional>
#include <utility>

#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/KeyNames.h"
#include "platform/settings/Settings.h"

namespace coil {

namespace {

InputActionDefinition ActionOf(std::string name, InputActionType type) {
    InputActionDefinition a;
    a.name = std::move(name);
    a.type = type;
    return a;
}

constexpr std::string_view kMapName = "GameControls";
// KeySlots tells keys from pad bindings by this group, so a binding under another group is never
// rebound, saved or shown in a label.
constexpr std::string_view kKeyboardGroup = "Keyboard";
constexpr std::string_view kPadGroup = "Gamepad";
constexpr std::string_view kSteer = "Steer";

// The length of `keys` sets the action's slot count, and with it the number of settings entries
// Load insists on. Adding a key here makes files saved earlier fall back to the defaults.
struct DefaultBinding {
    GameControls::Action action;
    std::vector<std::string_view> keys;  // key codes; an empty one is a slot with no key yet
    std::string_view pad;                // a pad control, if any
};

// Arrows and WASD steer; Enter, Space and the pad's A confirm; Escape and B go back; the pad's
// Start pauses. Pause has a key slot of its own, empty until the player gives it one.
std::vector<DefaultBinding> Defaults() {
    using A = GameControls::Action;
    return {
        {A::Left, {"ArrowLeft", "KeyA"}, {}}, {A::Right, {"ArrowRight", "KeyD"}, {}},
        {A::Up, {"ArrowUp", "KeyW"}, {}},     {A::Down, {"ArrowDown", "KeyS"}, {}},
        {A::Pause, {""}, kPadStart},          {A::Confirm, {"Enter", "Space", "NumpadEnter"}, kPadSouth},
        {A::Back, {"Escape"}, kPadEast},
    };
}

// Names in code; what a player reads is ControlsText::kActions.
constexpr std::array<std::string_view, GameControls::kActionCount> kActionNames = {
    "Left", "Right", "Up", "Down", "Pause", "Confirm", "Back"};

// An empty code stays an empty path, the mark of a free slot that KeysLabel skips.
std::string DefaultPath(std::string_view code) {
    return code.empty() ? std::string() : KeyPath(code);
}

}  // namespace

GameControls::GameControls() {
    InputActionMapDefinition map;
    map.name = std::string(kMapName);
    for (const DefaultBinding& d : Defaults()) {
        const std::string name(kActionNames[static_cast<size_t>(d.action)]);
        map.actions.push_back(ActionOf(name, InputActionType::Button));
        // Bindings are added in key order, which makes a key's place in its row its slot number.
        for (const std::string_view code : d.keys) {
            InputBinding b;
            b.path = DefaultPath(code);
            b.groups = std::string(kKeyboardGroup);
            b.action = name;
            map.bindings.push_back(std::move(b));
        }
        if (!d.pad.empty()) {
            InputBinding b;
            b.path = std::string(d.pad);
            b.groups = std::string(kPadGroup);
            b.action = name;
            map.bindings.push_back(std::move(b));
        }
    }
    // Steer stands outside the Action enum, so the loops over actions that load, save and rebind
    // never reach it.
    map.actions.push_back(ActionOf(std::string(kSteer), InputActionType::Value));
    InputBinding stick;
    stick.path = std::string(kPadLeftStick);
    stick.groups = std::string(kPadGroup);
    stick.action = std::string(kSteer);
    map.bindings.push_back(std::move(stick));

    InputActionAssetDefinition def;
    def.name = std::string(kMapName);
    def.maps.push_back(std::move(map));
    asset_ = InputActionAsset::FromDefinition(std::move(def));
    InputActionMap& m = *asset_->actionMaps().front();
    // These pointers are owned by the asset and last only as long as it does. The names are looked
    // up by enum value, so `kActionNames` must stay in the order of Action.
    for (int i = 0; i < kActionCount; ++i) actions_[i] = m.FindAction(kActionNames[i], true);
    steer_ = m.FindAction(kSteer, true);
    asset_->Enable();
}

// Defined here because the header only declares InputActionAsset, and the unique_ptr needs the
// complete type to delete it.
GameControls::~GameControls() = default;

InputAction& GameControls::action(Action a) const {
    return *actions_[static_cast<size_t>(a)];
}

// Walks the map's bindings in the order the constructor added them. Left has two keys and no pad
// control, so Right yields {2, 3}: its slot 0 is binding 2. Callers index the result by slot and
// the map by the value found there.
std::vector<size_t> GameControls::KeySlots(Action a) const {
    const InputActionMap& m = *asset_->actionMaps().front();
    std::vector<size_t> out;
    for (size_t i = 0; i < m.bindings().size(); ++i) {
        const InputBinding& b = m.bindings()[i];
        if (b.groups == kKeyboardGroup && InputNamesEqual(b.action, action(a).name())) out.push_back(i);
    }
    return out;
}

// Left's second key is stored as "keyLeft1". The action's name is part of the key, so renaming an
// action loses its saved entries.
std::string GameControls::SettingsKey(Action a, size_t slot) const {
    return "key" + action(a).name() + std::to_string(slot);
}

// Starts from the defaults and overwrites them slot by slot. A bad entry halfway resets everything
// again, so a partly read set of keys is never kept.
void GameControls::Load(const Settings& settings, const std::function<void(const std::string&)>& log) {
    ResetToDefaults();
    if (!settings.HasKey("keysVersion")) return;  // never rebound
    const auto fallBack = [&](const std::string& why) {
        ResetToDefaults();
        if (log) log("settings: " + why + "; using the default controls");
    };
    const int version = settings.GetInt("keysVersion");
    if (version != kSettingsVersion) {
        fallBack("\"keysVersion\" is " + std::to_string(version) + ", expected " +
                 std::to_string(kSettingsVersion));
        return;
    }
    InputActionMap& m = *asset_->actionMaps().front();
    for (int i = 0; i < kActionCount; ++i) {
        const std::vector<size_t> slots = KeySlots(static_cast<Action>(i));
        for (size_t s = 0; s < slots.size(); ++s) {
            const std::string key = SettingsKey(static_cast<Action>(i), s);
            if (!settings.HasKey(key)) {
                fallBack("\"" + key + "\" is missing");
                return;
            }
            const int usage = settings.GetInt(key);
            const std::optional<KeyName> name = KeyByUsage(usage);
            // Zero is what Save writes for a free slot, so it passes and clears the path below;
            // another number must be found in the key table.
            if (usage != 0 && !name) {
                fallBack("\"" + key + "\" is " + std::to_string(usage) + ", not a key");
                return;
            }
            m.SetBindingPath(slots[s], name ? KeyPath(name->code) : std::string());
        }
    }
}

// Writes an entry for every slot, free ones included, since Load takes a missing entry as damage.
// With the defaults, "keyPause0" is saved as 0.
void GameControls::Save(Settings& settings) const {
    const InputActionMap& m = *asset_->actionMaps().front();
    for (int i = 0; i < kActionCount; ++i) {
        const std::vector<size_t> slots = KeySlots(static_cast<Action>(i));
        for (size_t s = 0; s < slots.size(); ++s) {
            const std::optional<KeyName> key = KeyOfPath(m.bindings()[slots[s]].path);
            settings.SetInt(SettingsKey(static_cast<Action>(i), s), key ? key->usage : 0);
        }
    }
    // Load looks for this entry first and ignores the keys without it.
    settings.SetInt("keysVersion", kSettingsVersion);
}

void GameControls::ResetToDefaults() {
    // Let go before the paths change: a held key's release could otherwise arrive when its action
    // is no longer bound to that key.
    asset_->ReleaseControls();
    InputActionMap& m = *asset_->actionMaps().front();
    for (const DefaultBinding& d : Defaults()) {
        const std::vector<size_t> slots = KeySlots(d.action);
        for (size_t s = 0; s < slots.size() && s < d.keys.size(); ++s)
            m.SetBindingPath(slots[s], DefaultPath(d.keys[s]));
    }
}

// The path is checked before anything changes, so a refused key leaves the bindings and held
// controls alone. Taking a key can leave its former action with none: giving Escape to Pause under
// the defaults empties Back's only key slot.
bool GameControls::Rebind(Action a, std::string_view keyPath) {
    const std::optional<KeyName> key = KeyOfPath(keyPath);
    if (!key) return false;
    asset_->ReleaseControls();
    InputActionMap& m = *asset_->actionMaps().front();
    const std::string path = KeyPath(key->code);
    // One key does one thing.
    for (int i = 0; i < kActionCount; ++i)
        for (const size_t slot : KeySlots(static_cast<Action>(i)))
            if (InputNamesEqual(m.bindings()[slot].path, path)) m.SetBindingPath(slot, {});
    // Must follow the clearing loop, which would otherwise wipe the new key. Rebinding Left to
    // KeyA first empties its slot 1, then puts KeyA in slot 0 in place of ArrowLeft.
    const std::vector<size_t> slots = KeySlots(a);
    for (size_t s = 0; s < slots.size(); ++s) m.SetBindingPath(slots[s], s == 0 ? path : std::string());
    return true;
}

std::string GameControls::KeysLabel(Action a, const std::string& noKey) const {
    const InputActionMap& m = *asset_->actionMaps().front();
    std::string out;
    for (const size_t slot : KeySlots(a)) {
        const std::string& path = m.bindings()[slot].path;
        // Rebinding leaves the later slots empty; skipping them avoids stray commas in the label.
        if (path.empty()) continue;
        out += (out.empty() ? "" : ", ") + ControlLabel(path);
    }
    return out.empty() ? noKey : out;
}

void GameControls::Release() {
    asset_->ReleaseControls();
}

// Menu keys and back come from the individual presses, while the axes come from what is still held
// after the whole list is fed. A key tapped within one poll can therefore move the menu without
// steering.
void GameControls::Translate(WindowEvents& ev) {
    const auto bound = [&](Action a, const std::string& path) { return action(a).BindsControl(path); };
    for (const ControlEvent& c : ev.controls) {
        // A held key's repeat moves the focus again and presses again, as it always has.
        asset_->FeedControl(c.path, c.down);
        // A release matters only to the action state fed above; everything below answers presses.
        if (!c.down) continue;
        // The arrows move the menu focus whatever they are bound to, as Tab does; WASD steers only.
        const std::pair<std::string_view, MenuKey> moves[] = {{"ArrowUp", MenuKey::Up},
                                                              {"ArrowDown", MenuKey::Down},
                                                              {"ArrowLeft", MenuKey::Left},
                                                              {"ArrowRight", MenuKey::Right}};
        for (const auto& [code, key] : moves)
            if (InputNamesEqual(c.path, KeyPath(code))) ev.menuKeys.push_back(key);
        if (bound(Action::Confirm, c.path)) ev.menuKeys.push_back(MenuKey::Confirm);
        // Placed after the arrows and Confirm, which repeat while held, so that Back and Pause act
        // once per press.
        if (c.repeat) continue;
        if (bound(Action::Back, c.path)) ev.backPressed = true;
        if (bound(Action::Pause, c.path)) ev.menuKeys.push_back(MenuKey::Pause);
    }
    // The raw stick goes in here, and the same field is overwritten below with the Steer action's
    // value, so this must come first.
    asset_->FeedControlValue(kPadLeftStick, ev.stickAxes);
    const auto held = [&](Action a) { return action(a).pressed() ? 1.0f : 0.0f; };
    // Opposite directions cancel: Left and Right held together give 0.
    const glm::vec2 axes(held(Action::Right) - held(Action::Left), held(Action::Up) - held(Action::Down));
    // Adds to axes already in the record, then limits each component: 1 from there plus 1 from a
    // held key stays 1.
    ev.keyAxes = glm::clamp(ev.keyAxes + axes, -1.0f, 1.0f);
    ev.stickAxes = steer_->controlAxes();
}

}  // namespace coil
