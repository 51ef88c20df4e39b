#pragma once

#include <glm/vec2.hpp>

#include "platform/input/InputBinding.h"
#include "platform/input/PointerPhase.h"

namespace coil {

class InputAction;

// The pointer feed that the platform back end calls, one call per change, on the main thread.
// A pointer is present from its PointerDown to its PointerUp; moves in between reach the enabled actions
// bound to it, in the order they were enabled. Moves of a pointer that is not down only update its position,
// a second PointerDown acts as a move, and a PointerUp of a pointer that is not down is ignored.
class InputSystem {
  public:
    static void PointerDown(glm::vec2 position, InputDevice device);
    static void PointerMove(glm::vec2 position, InputDevice device);
    static void PointerUp(glm::vec2 position, InputDevice device);

    static bool IsPointerDown(InputDevice device);
    static glm::vec2 PointerPosition(InputDevice device);

    // Forgets both pointers and returns enabled actions to waiting without raising anything (scene loads,
    // test fixtures). Actions stay enabled.
    static void Reset();

  private:
    friend class InputAction;

    static void Register(InputAction& action);
    static void Unregister(const InputAction& action);
    static void Dispatch(PointerPhase change, glm::vec2 position, InputDevice device);
};

}  // namespace coil
