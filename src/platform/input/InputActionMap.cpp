/*
 * Builds the actions of one map from a checked definition and passes lookups, enabling and
 * disabling on to them. The map stores no enabled flag; its state is read from its actions each
 * time. Calls that may run handlers watch the asset's alive flag, because a handler can destroy
 * the asset and this map with it.
 */
#include "platform/input/InputActionMap.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/input/InputActionAsset.h"
#include "platform/input/InputAssetJson.h"

namespace coil {

InputActionMap::InputActionMap(InputActionAsset& asset, InputActionMapDefinition definition)
    : owner(&asset),
      mapName(std::move(definition.name)),
      mapId(std::move(definition.id)),
      mapBindings(std::move(definition.bindings)) {
    // Bindings first: each action keeps pointers into them.
    mapActions.reserve(definition.actions.size());
    for (InputActionDefinition& action : definition.actions) {
        mapActions.push_back(std::unique_ptr<InputAction>(new InputAction(*this, std::move(action))));
    }
}

InputActionMap::~InputActionMap() = default;

// The first action whose name or id matches wins. Empty ids are skipped, so looking up empty text
// cannot land on an action merely because it has no id.
InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    for (const std::unique_ptr<InputAction>& action : mapActions) {
        if (InputNamesEqual(action->name(), nameOrId) ||
            (!action->id().empty() && InputNamesEqual(action->id(), nameOrId))) {
            return action.get();
        }
    }
    if (throwIfNotFound) {
        throw std::invalid_argument("no action " + QuoteInputText(nameOrId) + " in map " +
                                    QuoteInputText(mapName));
    }
    return nullptr;
}

bool InputActionMap::enabled() const {
    return std::any_of(mapActions.begin(), mapActions.end(),
                       [](const std::unique_ptr<InputAction>& action) { return action->enabled(); });
}

void InputActionMap::Enable() {
    // Copied to a local because owner itself may be gone after a handler; once the flag is false,
    // not even mapActions may be read.
    const std::shared_ptr<bool> alive = owner->alive;
    for (std::size_t i = 0; i < mapActions.size(); ++i) {
        mapActions[i]->Enable();
        if (!*alive) return;  // a handler of the initial state check destroyed the asset
    }
}

void InputActionMap::Disable() {
    const std::shared_ptr<bool> alive = owner->alive;
    for (std::size_t i = 0; i < mapActions.size(); ++i) {
        mapActions[i]->Disable();
        if (!*alive) return;  // a canceled handler destroyed the asset
    }
}

// Copies the bindings as they are now, so a path changed by SetBindingPath is part of the result.
InputActionMapDefinition InputActionMap::ToDefinition() const {
    InputActionMapDefinition definition{mapName, mapId, {}, mapBindings};
    for (const std::unique_ptr<InputAction>& action : mapActions)
        definition.actions.push_back(action->definition());
    return definition;
}

void InputActionMap::SetBindingPath(std::size_t index, std::string path) {
    // Changes the string in place, so the actions' pointers into mapBindings stay valid. An index
    // past the end is ignored.
    if (index < mapBindings.size()) mapBindings[index].path = std::move(path);
}

}  // namespace coil
