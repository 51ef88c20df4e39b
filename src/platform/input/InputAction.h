#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/input/InputActionDefinition.h"
#include "platform/input/InputActionEvent.h"
#include "platform/input/InputBinding.h"
#include "platform/input/PointerPhase.h"

namespace coil {

class InputAction;
class InputActionMap;

enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

// What a handler of started, performed or canceled receives.
class CallbackContext {
  public:
    CallbackContext(InputAction& action, InputActionPhase phase, glm::vec2 value, InputDevice device)
        : actionRef(&action), phaseValue(phase), value(value), deviceValue(device) {}

    InputAction& action() const { return *actionRef; }
    InputActionPhase phase() const { return phaseValue; }
    InputDevice device() const { return deviceValue; }

    // The pointer position of this change; for canceled, where the pointer was when it went away.
    template <class T>
    T ReadValue() const {
        static_assert(std::is_same_v<T, glm::vec2>, "pointer actions carry a glm::vec2");
        return value;
    }

  private:
    InputAction* actionRef;
    InputActionPhase phaseValue;
    glm::vec2 value;
    InputDevice deviceValue;
};

// An action of a map, fed by InputSystem's pointer changes while enabled. One pointer drives it at a time:
// the first bound pointer to go down; others are ignored until it goes up.
//   Value:       down -> started, performed; each move to a new position -> performed; up -> canceled.
//   Button:      down -> started, performed; moves raise nothing; up -> canceled.
//   PassThrough: down and each move to a new position -> performed; up -> canceled.
// Disabling an action that a pointer drives raises canceled. With initialStateCheck, enabling an action while
// a bound pointer is already down acts as that pointer's down. Disabled actions raise nothing else.
// Keys and pad controls (InputActionAsset::FeedControl) drive an action too, by the paths of its bindings:
//   a Button is pressed while any of its bound controls is held: the first down -> started, performed;
//   the last up -> canceled. A Value bound to a stick reads its axes: leaving (0, 0) -> started,
//   performed; each new reading -> performed; back to (0, 0) -> canceled.
// Main thread only, like the rest of the frame.
class InputAction {
  public:
    using CallbackContext = coil::CallbackContext;

    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return data.name; }
    InputActionType type() const { return data.type; }
    const std::string& id() const { return data.id; }
    const std::string& expectedControlType() const { return data.expectedControlType; }
    const std::string& processors() const { return data.processors; }
    const std::string& interactions() const { return data.interactions; }
    bool initialStateCheck() const { return data.initialStateCheck; }
    const InputActionDefinition& definition() const { return data; }

    InputActionMap& actionMap() const { return *map; }
    // The map's bindings whose action is this one, in map order.
    const std::vector<const InputBinding*>& bindings() const { return boundBindings; }

    bool enabled() const { return isEnabled; }
    InputActionPhase phase() const { return currentPhase; }
    void Enable();
    void Disable();

    // Held by a key or pad control (a Button), or a stick off centre (a Value).
    bool pressed() const { return !heldControls.empty() || controlValue != glm::vec2(0.0f); }
    // The stick's axes driving it; (0, 0) otherwise.
    glm::vec2 controlAxes() const { return controlValue; }
    // One of its bindings reads this control path (ignoring case) and the asset's mask lets it.
    bool BindsControl(std::string_view path) const;

    // The driving pointer's position; (0, 0) while no pointer drives the action.
    template <class T>
    T ReadValue() const {
        static_assert(std::is_same_v<T, glm::vec2>, "pointer actions carry a glm::vec2");
        return value;
    }

    InputActionEvent started;
    InputActionEvent performed;
    InputActionEvent canceled;

  private:
    friend class InputActionAsset;
    friend class InputActionMap;
    friend class InputSystem;

    InputAction(InputActionMap& owner, InputActionDefinition definition);

    void OnPointer(PointerPhase change, glm::vec2 position, InputDevice device);
    void OnControl(std::string_view path, bool down, InputDevice device);
    void OnControlValue(std::string_view path, glm::vec2 axes, InputDevice device);
    void ReleaseControls();
    bool Reacts(InputDevice device) const;
    void Begin(glm::vec2 position, InputDevice device);
    void End(glm::vec2 position, InputDevice device);
    void Forget();
    void Raise(InputActionEvent& event, InputActionPhase phase, glm::vec2 position, InputDevice device);

    InputActionMap* map;
    InputActionDefinition data;
    std::vector<const InputBinding*> boundBindings;
    std::uint64_t serial;
    bool isEnabled = false;
    InputActionPhase currentPhase = InputActionPhase::Disabled;
    std::optional<InputDevice> activeDevice;
    glm::vec2 value{0.0f, 0.0f};
    std::vector<std::string> heldControls;
    glm::vec2 controlValue{0.0f, 0.0f};
};

}  // namespace coil
