#pragma once
// Where a pointer (a finger or the mouse) is in its press: what every layer from the window's
// events to the input actions calls a pointer's change.
#include <cstdint>

namespace coil {

enum class PointerPhase : uint8_t { Down, Move, Up };

}  // namespace coil
