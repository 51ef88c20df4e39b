#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/input/IInputActionCollection.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"

namespace coil {

class InputActionsWrapper;

// Receives the default map's actions.
class IDefaultMapActions {
  public:
    virtual ~IDefaultMapActions() = default;
    virtual void OnPointerPosition(const CallbackContext& context) = 0;
};

// A view of the wrapper's "DefaultMap"; cheap to copy, valid while the wrapper lives.
class DefaultMapActions {
  public:
    explicit DefaultMapActions(InputActionsWrapper& wrapper) : wrapper(&wrapper) {}

    InputAction& PointerPositionAction() const;
    InputActionMap& GetMap() const;
    void EnableMap() const;
    void DisableMap() const;
    bool IsEnabled() const;
    static InputActionMap& ToActionMap(const DefaultMapActions& view);
    // Moves the pointer position events from the current receiver to receiver; null only unsubscribes.
    void SetCallbacks(IDefaultMapActions* receiver) const;

  private:
    InputActionsWrapper* wrapper;
};

// The game's input actions: one map with the pointer position, read from either touch or mouse.
// Not copyable or movable: views and subscriptions point at it. After Dispose every call but Dispose
// throws std::logic_error.
class InputActionsWrapper final : public IInputActionCollection {
  public:
    static const std::string_view kAssetJson;

    InputActionsWrapper();
    ~InputActionsWrapper() override;
    InputActionsWrapper(const InputActionsWrapper&) = delete;
    InputActionsWrapper& operator=(const InputActionsWrapper&) = delete;

    InputActionAsset& GetAsset() const;
    DefaultMapActions GetDefaultMap() { return DefaultMapActions(*this); }

    std::vector<InputBinding> bindings() const override;
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const override;
    int FindBinding(const InputBinding& mask, InputAction*& outAction) const override;
    std::optional<InputBinding> bindingMask() const override;
    void SetBindingMask(std::optional<InputBinding> mask) override;
    std::optional<std::vector<InputDevice>> devices() const override;
    void SetDevices(std::optional<std::vector<InputDevice>> devices) override;
    const std::vector<InputControlScheme>& controlSchemes() const override;
    bool Contains(const InputAction& action) const override;
    void Enable() override;
    void Disable() override;
    InputActionEnumerator GetEnumerator() const override;
    std::unique_ptr<IEnumerator> GetUntypedEnumerator() const override;
    void Dispose() override;

    InputActionAsset::ActionIterator begin() const;
    InputActionAsset::ActionIterator end() const;

  private:
    friend class DefaultMapActions;

    std::unique_ptr<InputActionAsset> asset;
    InputActionMap* defaultMap = nullptr;
    IDefaultMapActions* callbacks = nullptr;
    InputAction* pointerPositionAction = nullptr;
};

}  // namespace coil
