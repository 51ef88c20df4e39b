/*
 * Tracks a pressed flag and last position for the mouse and for the other pointer, and turns raw
 * platform calls into Down, Move and Up phases for the registered actions. The feed methods update
 * the stored pointer before calling Dispatch, so a handler that queries the pointer sees the new
 * state. All of them share one State, reached without a lock.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/input/InputAction.h"

namespace coil {

namespace {

struct Pointer {
    bool down = false;
    glm::vec2 position{0.0f, 0.0f};
};

struct Registered {
    // Entries are matched by serial rather than by address, so a stale action pointer need not be
    // followed to identify it.
    std::uint64_t serial;
    InputAction* action;
};

struct State {
    Pointer pointers[2];
    std::vector<Registered> actions;  // enabled actions, in enable order
};

// Never destroyed, so actions that outlive static destruction can still unregister.
State& Shared() {
    static State* const state = new State();
    return *state;
}

Pointer& PointerOf(InputDevice device) {
    // Every device other than Mouse shares slot 0.
    return Shared().pointers[device == InputDevice::Mouse ? 1 : 0];
}

}  // namespace

void InputSystem::PointerDown(glm::vec2 position, InputDevice device) {
    Pointer& pointer = PointerOf(device);
    if (pointer.down) {
        PointerMove(position, device);
        return;
    }
    pointer.down = true;
    pointer.position = position;
    Dispatch(PointerPhase::Down, position, device);
}

void InputSystem::PointerMove(glm::vec2 position, InputDevice device) {
    Pointer& pointer = PointerOf(device);
    pointer.position = position;
    if (pointer.down) Dispatch(PointerPhase::Move, position, device);
}

void InputSystem::PointerUp(glm::vec2 position, InputDevice device) {
    Pointer& pointer = PointerOf(device);
    if (!pointer.down) return;
    pointer.down = false;
    pointer.position = position;
    Dispatch(PointerPhase::Up, position, device);
}

bool InputSystem::IsPointerDown(InputDevice device) {
    return PointerOf(device).down;
}

glm::vec2 InputSystem::PointerPosition(InputDevice device) {
    return PointerOf(device).position;
}

void InputSystem::Reset() {
    State& state = Shared();
    state.pointers[0] = {};
    state.pointers[1] = {};
    // Walks the live list, so Forget must not enable or disable actions: changing the vector would
    // invalidate this loop.
    for (const Registered& entry : state.actions) entry.action->Forget();
}

void InputSystem::Register(InputAction& action) {
    Shared().actions.push_back({action.serial, &action});
}

void InputSystem::Unregister(const InputAction& action) {
    std::erase_if(Shared().actions, [&](const Registered& entry) { return entry.serial == action.serial; });
}

void InputSystem::Dispatch(PointerPhase change, glm::vec2 position, InputDevice device) {
    // Handlers may enable, disable or destroy actions: walk a copy and skip those no longer registered.
    const std::vector<Registered> snapshot = Shared().actions;
    for (const Registered& entry : snapshot) {
        const std::vector<Registered>& now = Shared().actions;
        // Checked again before each call: if the first handler destroys the second action, its
        // serial is gone and its pointer is not dereferenced. Actions enabled during the walk wait
        // for the next change.
        const bool stillThere = std::any_of(
            now.begin(), now.end(), [&](const Registered& other) { return other.serial == entry.serial; });
        if (stillThere) entry.action->OnPointer(change, position, device);
    }
}

}  // namespace coil
