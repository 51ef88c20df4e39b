#pragma once
// One match's own state beside its objects: the arena and the grid. The loaded scene owns it
// (Engine::SceneOwned): it is made when the scene first asks and goes with the scene, so
// matches never share state. Each rule folder keeps its own part the same way (the snake
// registry and step batch, the food registries, the live bots).
#include "grid/CellGrid.h"
#include "match/Arena.h"
#include "platform/core/Engine.h"

namespace coil {

struct Match {
    static Match& Of(Engine& engine) { return engine.SceneOwned<Match>(); }

    Arena arena;
    CellGrid grid;
};

}  // namespace coil
