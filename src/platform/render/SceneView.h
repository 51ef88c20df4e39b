#pragma once
// Turns the scene into a draw list: the one place that knows how components look.
#include "platform/render/DrawList.h"

namespace coil {

class Engine;

// Clears `out` (its clear colour stays) and fills it from the active objects of the scene:
// mesh renderers and particles in the world, world labels, and the UI under each canvas in
// hierarchy order. The view is Camera::main(engine) as it stands now (after any shake).
// World objects the last engine frame moved are drawn `alpha` of the way from their pose
// before it to their pose now (1: as they stand; the UI always is).
void BuildDrawList(Engine& engine, DrawList& out, float alpha = 1.0f);

}  // namespace coil
