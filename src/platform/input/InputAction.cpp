/*
 * Turns pointer, key and stick changes into started, performed and canceled events. A change comes
 * in through OnPointer, OnControl or OnControlValue, updates the action's state and only then
 * raises events, so handlers read the new state. Handlers run inside these calls and may disable
 * the action or destroy the whole asset, so the step from started to performed first checks a copy
 * of the asset's `alive` flag. Enable has to come first, since a disabled action ignores all three
 * kinds of input.
 */
#include "platform/input/InputAction.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"
#include "platform/input/InputSystem.h"

namespace coil {

namespace {

// Counts up from 1, so a new action gets a new serial even if it lands at a destroyed one's
// address.
std::uint64_t NextSerial() {
    static std::uint64_t next = 1;
    return next++;
}

}  // namespace

InputAction::InputAction(InputActionMap& owner, InputActionDefinition definition)
    : map(&owner), data(std::move(definition)), serial(NextSerial()) {
    // Pointers into the map's own list are kept, so the map must have its bindings before it
    // builds actions, and that list must not reallocate while they live.
    for (const InputBinding& binding : owner.bindings()) {
        if (!binding.action.empty() && (InputNamesEqual(binding.action, data.name) ||
                                        (!data.id.empty() && InputNamesEqual(binding.action, data.id)))) {
            boundBindings.push_back(&binding);
        }
    }
}

InputAction::~InputAction() {
    // Destruction only unregisters; unlike Disable, it raises no canceled.
    if (isEnabled) InputSystem::Unregister(*this);
}

void InputAction::Enable() {
    if (isEnabled) return;
    isEnabled = true;
    currentPhase = InputActionPhase::Waiting;
    InputSystem::Register(*this);
    if (!data.initialStateCheck) return;
    // The touchscreen is asked before the mouse, and the first one found down takes the action, as
    // only one pointer may drive it.
    for (const InputDevice device : {InputDevice::Touchscreen, InputDevice::Mouse}) {
        if (InputSystem::IsPointerDown(device) && Reacts(device)) {
            Begin(InputSystem::PointerPosition(device), device);
            return;
        }
    }
}

void InputAction::Disable() {
    if (!isEnabled) return;
    isEnabled = false;
    InputSystem::Unregister(*this);
    // Device and position are saved before the reset: the handler gets the last position in its
    // context, while the action itself already reads as disabled at (0, 0).
    const std::optional<InputDevice> device = activeDevice;
    const glm::vec2 last = value;
    activeDevice.reset();
    value = {0.0f, 0.0f};
    currentPhase = InputActionPhase::Disabled;
    if (device) {
        Raise(canceled, InputActionPhase::Canceled, last, *device);
        return;
    }
    // Must be read before the two lines below, which clear what pressed() looks at.
    const bool held = pressed();
    heldControls.clear();
    controlValue = {0.0f, 0.0f};
    if (held) Raise(canceled, InputActionPhase::Canceled, glm::vec2(0.0f), InputDevice::Keyboard);
}

bool InputAction::BindsControl(std::string_view path) const {
    const InputActionAsset& asset = map->asset();
    return std::any_of(boundBindings.begin(), boundBindings.end(), [&](const InputBinding* binding) {
        return binding->ControlDevice() && InputNamesEqual(binding->path, path) &&
               (!asset.bindingMask() || asset.bindingMask()->Matches(*binding));
    });
}

// With two keys bound to one action: first down raises started and performed, second down nothing,
// first up nothing, second up canceled.
void InputAction::OnControl(std::string_view path, bool down, InputDevice device) {
    if (!isEnabled || activeDevice) return;
    const auto held = std::find_if(heldControls.begin(), heldControls.end(),
                                   [&](const std::string& c) { return InputNamesEqual(c, path); });
    if (down) {
        // A repeat of a key already in the list is dropped here, so holding a key raises nothing
        // more.
        if (held != heldControls.end() || !BindsControl(path)) return;
        heldControls.emplace_back(path);
        if (heldControls.size() > 1) return;
        // The shared flag outlives the asset. If a handler destroys the asset, this action goes
        // with it, so `*alive` is tested before any member is read.
        const std::shared_ptr<bool> alive = map->asset().alive;
        currentPhase = InputActionPhase::Started;
        Raise(started, InputActionPhase::Started, glm::vec2(1.0f, 0.0f), device);
        // The phase test catches a handler that already released the control or otherwise moved
        // the action on; performed must not follow then.
        if (!*alive || !isEnabled || currentPhase != InputActionPhase::Started) return;
        currentPhase = InputActionPhase::Performed;
        Raise(performed, InputActionPhase::Performed, glm::vec2(1.0f, 0.0f), device);
        return;
    }
    // A key rebound while held still lets go.
    if (held == heldControls.end()) return;
    heldControls.erase(held);
    if (!heldControls.empty()) return;
    const std::shared_ptr<bool> alive = map->asset().alive;
    currentPhase = InputActionPhase::Canceled;
    Raise(canceled, InputActionPhase::Canceled, glm::vec2(0.0f), device);
    // The phase reads Canceled while handlers run. It goes back to Waiting only if they left it
    // alone; a handler that called Disable keeps Disabled.
    if (*alive && currentPhase == InputActionPhase::Canceled) currentPhase = InputActionPhase::Waiting;
}

// For readings (0.5, 0), (0.8, 0), (0, 0) from rest: started and performed, then performed, then
// canceled. A reading equal to the last one raises nothing.
void InputAction::OnControlValue(std::string_view path, glm::vec2 axes, InputDevice device) {
    if (!isEnabled || activeDevice || axes == controlValue) return;
    if (!path.empty() && !BindsControl(path)) return;  // empty: let go, whatever drove it
    // Taken before the new axes overwrite the old; it tells leaving the centre from moving while
    // already off it.
    const bool was = controlValue != glm::vec2(0.0f);
    controlValue = axes;
    const std::shared_ptr<bool> alive = map->asset().alive;
    if (axes == glm::vec2(0.0f)) {
        currentPhase = InputActionPhase::Canceled;
        Raise(canceled, InputActionPhase::Canceled, axes, device);
        if (*alive && currentPhase == InputActionPhase::Canceled) currentPhase = InputActionPhase::Waiting;
        return;
    }
    if (!was) {
        currentPhase = InputActionPhase::Started;
        Raise(started, InputActionPhase::Started, axes, device);
        if (!*alive || !isEnabled || currentPhase != InputActionPhase::Started) return;
    }
    currentPhase = InputActionPhase::Performed;
    Raise(performed, InputActionPhase::Performed, axes, device);
}

void InputAction::ReleaseControls() {
    // A copy, because OnControl erases from heldControls while this loop runs.
    const std::vector<std::string> held = heldControls;
    for (const std::string& path : held) OnControl(path, false, InputDevice::Keyboard);
    if (controlValue != glm::vec2(0.0f)) OnControlValue("", glm::vec2(0.0f), InputDevice::Gamepad);
}

void InputAction::OnPointer(PointerPhase change, glm::vec2 position, InputDevice device) {
    if (!isEnabled) return;
    const bool driving = activeDevice == device;
    switch (change) {
        case PointerPhase::Down:
            if (!activeDevice && Reacts(device)) Begin(position, device);
            break;
        case PointerPhase::Move:
            if (!driving || position == value || !Reacts(device)) break;
            // A Button follows the pointer too, so ReadValue stays current although no event is
            // raised.
            value = position;
            if (data.type != InputActionType::Button) {
                currentPhase = InputActionPhase::Performed;
                Raise(performed, InputActionPhase::Performed, position, device);
            }
            break;
        case PointerPhase::Up:
            // Up does not ask Reacts, so a press still ends if the mask or device list changed
            // during it.
            if (driving) End(position, device);
            break;
    }
}

// With no device list every device passes; with an empty list none does. A binding must then name
// the device and get past the mask.
bool InputAction::Reacts(InputDevice device) const {
    const InputActionAsset& asset = map->asset();
    if (asset.devices() &&
        std::find(asset.devices()->begin(), asset.devices()->end(), device) == asset.devices()->end()) {
        return false;
    }
    return std::any_of(boundBindings.begin(), boundBindings.end(), [&](const InputBinding* binding) {
        return binding->PointerDevice() == device &&
               (!asset.bindingMask() || asset.bindingMask()->Matches(*binding));
    });
}

void InputAction::Begin(glm::vec2 position, InputDevice device) {
    activeDevice = device;
    value = position;
    // PassThrough has no started stage and goes straight to performed.
    if (data.type == InputActionType::PassThrough) {
        currentPhase = InputActionPhase::Performed;
        Raise(performed, InputActionPhase::Performed, position, device);
        return;
    }
    const std::shared_ptr<bool> alive = map->asset().alive;
    currentPhase = InputActionPhase::Started;
    Raise(started, InputActionPhase::Started, position, device);
    // A started handler may have ended this press, disabled the action or destroyed the asset.
    if (!*alive || !isEnabled || activeDevice != device || currentPhase != InputActionPhase::Started) return;
    currentPhase = InputActionPhase::Performed;
    // Passes `value`, not `position`: a move handled during started can update a Button's position
    // without changing its phase.
    Raise(performed, InputActionPhase::Performed, value, device);
}

void InputAction::End(glm::vec2 position, InputDevice device) {
    // Cleared before the raise, so a canceled handler finds the action free; the final position
    // reaches it only through the context.
    activeDevice.reset();
    value = {0.0f, 0.0f};
    const std::shared_ptr<bool> alive = map->asset().alive;
    currentPhase = InputActionPhase::Canceled;
    Raise(canceled, InputActionPhase::Canceled, position, device);
    if (*alive && currentPhase == InputActionPhase::Canceled) currentPhase = InputActionPhase::Waiting;
}

// Drops the pointer's press without raising canceled. Held keys and stick axes are left as they
// are.
void InputAction::Forget() {
    activeDevice.reset();
    value = {0.0f, 0.0f};
    currentPhase = InputActionPhase::Waiting;
}

void InputAction::Raise(InputActionEvent& event, InputActionPhase phase, glm::vec2 position,
                        InputDevice device) {
    event.Invoke(CallbackContext(*this, phase, position, device));
}

}  // namespace coil
