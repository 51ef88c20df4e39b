/*
 * Builds an asset of action maps from a checked definition, then searches it, switches it on and
 * off, and passes key and stick input to its actions. Text is parsed into a definition, Check
 * rejects one with ambiguous names or dangling bindings, and only then are the maps built. Lookups
 * go through the maps in order and take the first match. Input handlers can destroy the asset in
 * the middle of a loop, so the loops that may raise events hold a copy of the `alive` flag and
 * stop, without touching a member, once it turns false.
 */
#include "platform/input/InputActionAsset.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/input/InputAssetJson.h"

namespace coil {

namespace {

// The path leads to the faulty field, as in "maps[0].actions[2].name: expected a non-empty
// string".
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw std::runtime_error(path + ": " + what);
}

std::string MapPath(std::size_t map) {
    return "maps[" + std::to_string(map) + "]";
}

// Lookups by name or id must have one answer, and a binding must name an action of its own map.
void Check(const InputActionAssetDefinition& asset) {
    for (std::size_t m = 0; m < asset.maps.size(); ++m) {
        const InputActionMapDefinition& map = asset.maps[m];
        const std::string mapPath = MapPath(m);
        if (map.name.empty()) Fail(mapPath + ".name", "expected a non-empty string");
        // Comparing only with earlier maps covers each pair once and puts the error on the later
        // duplicate.
        for (std::size_t other = 0; other < m; ++other) {
            if (InputNamesEqual(asset.maps[other].name, map.name)) {
                Fail(mapPath + ".name", "duplicate map name " + QuoteInputText(map.name));
            }
            // Ids are optional, so several maps may leave theirs empty.
            if (!map.id.empty() && InputNamesEqual(asset.maps[other].id, map.id)) {
                Fail(mapPath + ".id", "duplicate map id " + QuoteInputText(map.id));
            }
        }
        for (std::size_t a = 0; a < map.actions.size(); ++a) {
            const InputActionDefinition& action = map.actions[a];
            const std::string actionPath = mapPath + ".actions[" + std::to_string(a) + "]";
            if (action.name.empty()) Fail(actionPath + ".name", "expected a non-empty string");
            for (std::size_t other = 0; other < a; ++other) {
                if (InputNamesEqual(map.actions[other].name, action.name)) {
                    Fail(actionPath + ".name", "duplicate action name " + QuoteInputText(action.name) +
                                                   " in map " + QuoteInputText(map.name));
                }
            }
            if (action.id.empty()) continue;
            // Action names need to differ only within their map, but ids must differ across the
            // whole asset, so earlier maps are searched as well.
            for (std::size_t om = 0; om <= m; ++om) {
                const std::vector<InputActionDefinition>& others = asset.maps[om].actions;
                // For action 2 of map 1 this covers all of map 0's actions and actions 0 and 1 of
                // map 1, so an action is not compared with itself.
                const std::size_t count = om == m ? a : others.size();
                for (std::size_t other = 0; other < count; ++other) {
                    if (InputNamesEqual(others[other].id, action.id)) {
                        Fail(actionPath + ".id", "duplicate action id " + QuoteInputText(action.id));
                    }
                }
            }
        }
        for (std::size_t b = 0; b < map.bindings.size(); ++b) {
            const std::string& target = map.bindings[b].action;
            // A binding may name no action at all; it then drives nothing but still counts in the
            // binding order.
            if (target.empty()) continue;
            const bool found =
                std::any_of(map.actions.begin(), map.actions.end(), [&](const InputActionDefinition& action) {
                    return InputNamesEqual(action.name, target) ||
                           (!action.id.empty() && InputNamesEqual(action.id, target));
                });
            if (!found) {
                Fail(mapPath + ".bindings[" + std::to_string(b) + "].action",
                     "no action " + QuoteInputText(target) + " in map " + QuoteInputText(map.name));
            }
        }
    }
}

}  // namespace

InputActionAsset::InputActionAsset() : alive(std::make_shared<bool>(true)) {}

// Marks the flag before the members are destroyed. Whoever copied the pointer can still read it
// after the asset is gone.
InputActionAsset::~InputActionAsset() {
    *alive = false;
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(const std::string& text) {
    return FromDefinition(ParseInputAssetJson(text));
}

std::unique_ptr<InputActionAsset> InputActionAsset::FromDefinition(InputActionAssetDefinition definition) {
    // Runs before anything is moved out of the definition; if it throws, no asset has been made.
    Check(definition);
    std::unique_ptr<InputActionAsset> asset(new InputActionAsset());
    asset->assetName = std::move(definition.name);
    asset->schemes = std::move(definition.controlSchemes);
    asset->maps.reserve(definition.maps.size());
    for (InputActionMapDefinition& map : definition.maps) {
        // Each map keeps a reference to its asset. The asset is on the heap, so returning the
        // unique_ptr does not change that address.
        asset->maps.push_back(std::unique_ptr<InputActionMap>(new InputActionMap(*asset, std::move(map))));
    }
    return asset;
}

std::string InputActionAsset::ToJson() const {
    return WriteInputAssetJson(ToDefinition());
}

InputActionAssetDefinition InputActionAsset::ToDefinition() const {
    InputActionAssetDefinition definition{assetName, {}, schemes};
    for (const std::unique_ptr<InputActionMap>& map : maps) definition.maps.push_back(map->ToDefinition());
    return definition;
}

// Copies the bindings in map order, the same order that FindBinding's index counts in.
std::vector<InputBinding> InputActionAsset::bindings() const {
    std::vector<InputBinding> all;
    for (const std::unique_ptr<InputActionMap>& map : maps) {
        all.insert(all.end(), map->bindings().begin(), map->bindings().end());
    }
    return all;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
    for (const std::unique_ptr<InputActionMap>& map : maps) {
        // One map's name may equal another's id, since Check compares names with names and ids
        // with ids; the earlier map wins then.
        if (InputNamesEqual(map->name(), nameOrId) ||
            (!map->id().empty() && InputNamesEqual(map->id(), nameOrId))) {
            return map.get();
        }
    }
    if (throwIfNotFound) {
        throw std::invalid_argument("no action map " + QuoteInputText(nameOrId) + " in asset " +
                                    QuoteInputText(assetName));
    }
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    // Names may hold '/' themselves, so every cut is tried.
    for (std::size_t slash = nameOrId.find('/'); slash != std::string_view::npos;
         slash = nameOrId.find('/', slash + 1)) {
        if (const InputActionMap* map = FindActionMap(nameOrId.substr(0, slash))) {
            if (InputAction* action = map->FindAction(nameOrId.substr(slash + 1))) return action;
        }
    }
    // Last, the whole text is taken as an action's name or id. If two maps share an action name,
    // the earlier map's action is returned; a map prefix picks the other.
    for (const std::unique_ptr<InputActionMap>& map : maps) {
        if (InputAction* action = map->FindAction(nameOrId)) return action;
    }
    if (throwIfNotFound) {
        throw std::invalid_argument("no action " + QuoteInputText(nameOrId) + " in asset " +
                                    QuoteInputText(assetName));
    }
    return nullptr;
}

// The index runs on across maps: if the first map has 3 bindings, the second binding of the next
// map is 3 + 1 = 4. outAction stays null when nothing matches or the match names no action.
int InputActionAsset::FindBinding(const InputBinding& bindingMask, InputAction*& outAction) const {
    outAction = nullptr;
    int index = 0;
    for (const std::unique_ptr<InputActionMap>& map : maps) {
        for (const InputBinding& binding : map->bindings()) {
            if (bindingMask.Matches(binding)) {
                if (!binding.action.empty()) outAction = map->FindAction(binding.action);
                return index;
            }
            ++index;
        }
    }
    return -1;
}

bool InputActionAsset::Contains(const InputAction& action) const {
    return &action.actionMap().asset() == this;
}

bool InputActionAsset::enabled() const {
    return std::any_of(maps.begin(), maps.end(),
                       [](const std::unique_ptr<InputActionMap>& map) { return map->enabled(); });
}

void InputActionAsset::Enable() {
    // Enabling can raise events at once when an action has initialStateCheck and its pointer is
    // already down, so a handler may destroy the asset inside this loop.
    const std::shared_ptr<bool> token = alive;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        maps[i]->Enable();
        if (!*token) return;
    }
}

void InputActionAsset::Disable() {
    // Disabling a pressed action raises canceled, so the same guard is needed here.
    const std::shared_ptr<bool> token = alive;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        maps[i]->Disable();
        if (!*token) return;
    }
}

namespace {

// Lets InputBinding read the device from the path; a path it finds no control device for counts as
// the keyboard.
InputDevice DeviceOfPath(std::string_view path) {
    InputBinding b;
    b.path = std::string(path);
    return b.ControlDevice().value_or(InputDevice::Keyboard);
}

}  // namespace

// Returns whether an enabled action binds the path, even if that action raised nothing, as with a
// repeat or a second held key.
bool InputActionAsset::FeedControl(std::string_view path, bool down) {
    const std::shared_ptr<bool> token = alive;
    const InputDevice device = DeviceOfPath(path);
    bool reached = false;
    for (std::size_t m = 0; m < maps.size(); ++m) {
        for (std::size_t a = 0; a < maps[m]->actions().size(); ++a) {
            InputAction& action = *maps[m]->actions()[a];
            if (!action.enabled()) continue;
            // Asked before OnControl, because a handler may change the bindings' mask or destroy
            // the action.
            if (action.BindsControl(path)) reached = true;
            // Called even when the path is not bound: an action holding a key that was since
            // rebound still needs its release.
            action.OnControl(path, down, device);
            if (!*token) return reached;
        }
    }
    return reached;
}

bool InputActionAsset::FeedControlValue(std::string_view path, glm::vec2 axes) {
    const std::shared_ptr<bool> token = alive;
    bool reached = false;
    for (std::size_t m = 0; m < maps.size(); ++m) {
        for (std::size_t a = 0; a < maps[m]->actions().size(); ++a) {
            InputAction& action = *maps[m]->actions()[a];
            // Unlike FeedControl, this skips actions that do not bind the path, so they never see
            // the reading.
            if (!action.enabled() || !action.BindsControl(path)) continue;
            reached = true;
            action.OnControlValue(path, axes, InputDevice::Gamepad);
            if (!*token) return reached;
        }
    }
    return reached;
}

void InputActionAsset::ReleaseControls() {
    const std::shared_ptr<bool> token = alive;
    for (std::size_t m = 0; m < maps.size(); ++m) {
        for (std::size_t a = 0; a < maps[m]->actions().size(); ++a) {
            // Disabled actions are visited too, but ignore the call, so only enabled ones can
            // raise canceled.
            maps[m]->actions()[a]->ReleaseControls();
            if (!*token) return;
        }
    }
}

InputActionAsset::ActionIterator InputActionAsset::begin() const {
    return ActionIterator(this, 0, 0);
}

InputActionAsset::ActionIterator InputActionAsset::end() const {
    return ActionIterator(this, maps.size(), 0);
}

InputActionAsset::ActionIterator::ActionIterator(const InputActionAsset* owner, std::size_t mapIndex,
                                                 std::size_t actionIndex)
    : asset(owner), map(mapIndex), action(actionIndex) {
    // Moves a start position off leading empty maps. With no actions at all, begin() ends up equal
    // to end().
    SkipEmptyMaps();
}

void InputActionAsset::ActionIterator::SkipEmptyMaps() {
    // With maps of 2, 0 and 1 actions, stepping past (0, 1) gives (0, 2), then (1, 0), then (2,
    // 0). Resetting `action` makes the final position (maps.size(), 0), exactly what end() builds.
    while (map < asset->maps.size() && action >= asset->maps[map]->actions().size()) {
        ++map;
        action = 0;
    }
}

// Does no range check, so the iterator must not be at end().
InputAction& InputActionAsset::ActionIterator::operator*() const {
    return *asset->maps[map]->actions()[action];
}

InputActionAsset::ActionIterator& InputActionAsset::ActionIterator::operator++() {
    ++action;
    SkipEmptyMaps();
    return *this;
}

InputActionAsset::ActionIterator InputActionAsset::ActionIterator::operator++(int) {
    ActionIterator before = *this;
    ++*this;
    return before;
}

}  // namespace coil
