#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputAction.h"
#include "platform/input/InputActionDefinition.h"

namespace coil {

class InputActionAsset;

// A named group of actions and their bindings, owned by an asset. Its shape is fixed once built.
class InputActionMap {
  public:
    ~InputActionMap();
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& name() const { return mapName; }
    const std::string& id() const { return mapId; }
    InputActionAsset& asset() const { return *owner; }
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return mapActions; }
    const std::vector<InputBinding>& bindings() const { return mapBindings; }

    // By name or id, ignoring case. Throws std::invalid_argument when asked to and nothing matches.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;

    // True while any of its actions is enabled.
    bool enabled() const;
    void Enable();
    void Disable();

    InputActionMapDefinition ToDefinition() const;

    // Rebinding: the binding at this index of bindings() reads another control path (empty: none).
    // The map's shape stays; a control held through the old path still lets go.
    void SetBindingPath(std::size_t index, std::string path);

  private:
    friend class InputActionAsset;

    // definition must already be checked: unique action names, bindings naming actions of this map.
    InputActionMap(InputActionAsset& asset, InputActionMapDefinition definition);

    InputActionAsset* owner;
    std::string mapName;
    std::string mapId;
    std::vector<std::unique_ptr<InputAction>> mapActions;
    std::vector<InputBinding> mapBindings;
};

}  // namespace coil
