#pragma once
// Turns the scene into a draw list: the one place that knows how components look.
#include <cstddef>

#include "platform/core/Math.h"
#include "platform/render/DrawList.h"

namespace coil {

class Engine;

// Clears `out` (its clear colour stays) and fills it from the active objects of the scene:
// mesh renderers and particles in the world, world labels, and the UI under each canvas in
// hierarchy order. The view is Camera::main(engine) as it stands now (after any shake).
// World objects the last engine frame moved are drawn `alpha` of the way from their pose
// before it to their pose now (1: as they stand; the UI always is).
// World labels under a UI panel are left out (see HideWorldTextsUnderUi).
// With a main camera, world items wholly outside its view are left out too, the view as wide
// as `viewAspect` (width / height of the picture the world is drawn in; 0: the engine's screen).
void BuildDrawList(Engine& engine, DrawList& out, float alpha = 1.0f, float viewAspect = 0.0f);

// UI rectangles at least this opaque are panels: no world label shows through one.
inline constexpr float kWorldTextCover = 0.3f;
// Drops every world label whose text, as `list.camera` shows it on a screen of `screen` UI
// pixels, touches a panel among the UI items from `firstUi` on. Labels are dropped whole: half
// a name under a panel's edge reads worse than none.
void HideWorldTextsUnderUi(DrawList& list, Vec2 screen, size_t firstUi = 0);

}  // namespace coil
