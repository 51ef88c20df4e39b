#pragma once

#include <any>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input/InputActionDefinition.h"
#include "platform/input/InputBinding.h"

namespace coil {

class InputAction;

// Walks the actions a collection had when the enumerator was made; Current is valid after MoveNext
// returned true. Disposing the collection leaves it dangling.
class InputActionEnumerator {
  public:
    InputActionEnumerator() = default;
    explicit InputActionEnumerator(std::vector<InputAction*> actions);

    bool MoveNext();
    InputAction& Current() const;  // std::out_of_range before the first MoveNext or past the end
    void Reset();

  private:
    std::vector<InputAction*> items;
    std::size_t next = 0;
};

// The same walk for callers that do not know what a collection holds; Current holds an InputAction*.
class IEnumerator {
  public:
    virtual ~IEnumerator() = default;
    virtual bool MoveNext() = 0;
    virtual std::any Current() const = 0;
    virtual void Reset() = 0;
};

// Anything that owns actions and can be enabled, searched and walked as a whole.
class IInputActionCollection {
  public:
    virtual ~IInputActionCollection() = default;

    virtual std::vector<InputBinding> bindings() const = 0;
    virtual InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const = 0;
    virtual int FindBinding(const InputBinding& mask, InputAction*& outAction) const = 0;
    virtual std::optional<InputBinding> bindingMask() const = 0;
    virtual void SetBindingMask(std::optional<InputBinding> mask) = 0;
    virtual std::optional<std::vector<InputDevice>> devices() const = 0;
    virtual void SetDevices(std::optional<std::vector<InputDevice>> devices) = 0;
    virtual const std::vector<InputControlScheme>& controlSchemes() const = 0;
    virtual bool Contains(const InputAction& action) const = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual InputActionEnumerator GetEnumerator() const = 0;
    virtual std::unique_ptr<IEnumerator> GetUntypedEnumerator() const = 0;
    virtual void Dispose() = 0;
};

// Adapts a typed walk to IEnumerator.
class UntypedActionEnumerator final : public IEnumerator {
  public:
    explicit UntypedActionEnumerator(InputActionEnumerator actions) : typed(std::move(actions)) {}
    bool MoveNext() override { return typed.MoveNext(); }
    std::any Current() const override;
    void Reset() override { typed.Reset(); }

  private:
    InputActionEnumerator typed;
};

}  // namespace coil
