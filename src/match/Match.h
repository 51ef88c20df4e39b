#pragma once
// Everything one match keeps beside its objects: the arena, the grid, the snake registry, the
// bots and the food registries. The loaded scene owns it (Engine::SceneOwned): it is made when
// the scene first asks and goes with the scene, so matches never share state. (The bots' name
// pool outlives a match: a reload deals no names again. The engine keeps it, see Bot.)
#include <vector>

#include "food/FoodRegistry.h"
#include "grid/CellGrid.h"
#include "match/Arena.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "snake/SnakeRegistry.h"
#include "snake/SnakeStepBatch.h"

namespace coil {

class Bot;
class GridElement;

struct Match {
    static Match& Of(Engine& engine) { return engine.SceneOwned<Match>(); }

    Arena arena;
    CellGrid grid;
    SnakeRegistry snakes;
    std::vector<Bot*> Bots;  // the live bots, in the order they were enabled
    FoodRegistry food;
    Event<> botDied;            // after a bot's snake has died and the bot has asked for its destruction
    Event<> foodStocked;        // once at the end of each food manager's start
    SnakeStepBatch snakeSteps;  // the snakes' steps, planned ahead where threads pay
    // One buffer for the neighbour queries made on the main thread, spared an allocation each.
    std::vector<GridElement*> queryScratch;
};

}  // namespace coil
