#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputAction.h"
#include "platform/input/InputActionDefinition.h"
#include "platform/input/InputActionMap.h"

namespace coil {

// A set of action maps built from the asset's JSON text. Its shape (maps, actions, bindings) is fixed once
// built, so references to its maps and actions stay valid for the asset's life.
class InputActionAsset {
  public:
    // Walks every action, map by map.
    class ActionIterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = InputAction;
        using difference_type = std::ptrdiff_t;
        using pointer = InputAction*;
        using reference = InputAction&;

        ActionIterator() = default;
        reference operator*() const;
        pointer operator->() const { return &**this; }
        ActionIterator& operator++();
        ActionIterator operator++(int);
        bool operator==(const ActionIterator& other) const = default;

      private:
        friend class InputActionAsset;
        ActionIterator(const InputActionAsset* asset, std::size_t map, std::size_t action);
        void SkipEmptyMaps();

        const InputActionAsset* asset = nullptr;
        std::size_t map = 0;
        std::size_t action = 0;
    };

    // Both throw std::runtime_error naming the JSON path of the first fault (see InputAssetJson.h).
    static std::unique_ptr<InputActionAsset> FromJson(const std::string& text);
    static std::unique_ptr<InputActionAsset> FromDefinition(InputActionAssetDefinition definition);

    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    std::string ToJson() const;
    InputActionAssetDefinition ToDefinition() const;

    const std::string& name() const { return assetName; }
    const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps; }
    const std::vector<InputControlScheme>& controlSchemes() const { return schemes; }
    // Every binding of every map, map by map; FindBinding's index counts in this list.
    std::vector<InputBinding> bindings() const;

    // By name or id, ignoring case. Throw std::invalid_argument when asked to and nothing matches.
    InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // "map/action" looks in that map (names may hold '/' too); failing that, the whole text is a name or id
    // searched in every map.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // Index of the first binding the mask matches, or -1; outAction is its action, or null.
    int FindBinding(const InputBinding& mask, InputAction*& outAction) const;
    bool Contains(const InputAction& action) const;

    // True while any of its maps is enabled.
    bool enabled() const;
    void Enable();
    void Disable();

    // When set, only bindings that the mask matches, and only pointers listed in devices, drive actions.
    // A pointer already driving an action still ends it when it goes up.
    const std::optional<InputBinding>& bindingMask() const { return mask; }
    void SetBindingMask(std::optional<InputBinding> bindingMask) { mask = std::move(bindingMask); }
    const std::optional<std::vector<InputDevice>>& devices() const { return deviceFilter; }
    void SetDevices(std::optional<std::vector<InputDevice>> devices) { deviceFilter = std::move(devices); }

    // A key or pad button going down or up, by its control path ("<Keyboard>/KeyA", "<Gamepad>/start"):
    // reaches every enabled action bound to it. True when one is.
    bool FeedControl(std::string_view path, bool down);
    // A stick's axes ("<Gamepad>/leftStick"), sent on every poll.
    bool FeedControlValue(std::string_view path, glm::vec2 axes);
    // Lets go of every key, button and stick held (focus lost, bindings changed).
    void ReleaseControls();

    ActionIterator begin() const;
    ActionIterator end() const;

  private:
    friend class InputAction;
    friend class InputActionMap;

    InputActionAsset();

    std::string assetName;
    std::vector<std::unique_ptr<InputActionMap>> maps;
    std::vector<InputControlScheme> schemes;
    std::optional<InputBinding> mask;
    std::optional<std::vector<InputDevice>> deviceFilter;
    // False once destroyed; loops that call handlers hold a copy, since a handler may destroy the asset.
    std::shared_ptr<bool> alive;
};

}  // namespace coil
