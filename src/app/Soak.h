#pragma once
// The soak: plays match after match without a window and checks the game's bookkeeping after
// every fixed step and at the end of every frame, so a fault shows at the step that caused it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/Options.h"
#include "platform/core/Engine.h"
#include "platform/physics/Bounds.h"

namespace coil {

class BotsManager;
class Food;
class GridElement;
class Snake;
class Wall;

constexpr int kExitInvariantBroken = 4;
constexpr int kExitMemoryGrowth = 5;

// The invariants of a running game scene. Each check returns an empty string when everything
// holds, else one line naming the first invariant broken.
class SoakChecker {
  public:
    explicit SoakChecker(Engine& engine) : engine_(engine) {}

    // Mid-frame, after a fixed step. A snake that died in this step is still in the scene until
    // the frame's destruction flush: its parts may stay filed and registered, and its bot is
    // replaced at once, so bots are counted by the state of their snakes.
    std::string CheckStep() { return Check(false); }
    // After the frame's destruction flush and any scene load: nothing dying is left, every bot
    // that has started has a live snake, and nothing filed lies outside the walls.
    std::string CheckFrame() { return Check(true); }

    // Also require every filed part and item to be filed where it stands. Off by default: a
    // snake files its parts at their stored worldPosition when it is set up or grows, and they
    // reach their real place only at its next fixed update.
    bool checkFiledPositions = false;

    // The walls' inner box in x and z (y is ignored), from the match's arena; false when
    // the scene has no walls.
    bool WallBox(Bounds& box);

  private:
    struct Filed {
        const GridElement* element;
        const Snake* owner;  // null: a food item
    };
    using Owned = std::pair<const GridElement*, const Snake*>;  // a null snake: a food item

    std::string Check(bool endOfFrame);
    void CollectScene();
    std::string CheckOwnership(bool endOfFrame);
    std::string CheckFood();
    bool FoodListsInStep() const;
    std::string CheckSnakeRegistry();
    std::string CheckBots(bool endOfFrame);
    std::string CheckWalls(bool endOfFrame);

    Engine& engine_;
    // Scratch, kept between checks so the soak does not allocate every step. Sorted vectors
    // rather than hash sets: a check runs after every step and must stay cheap.
    std::vector<const GameObject*> stack_;
    std::vector<Snake*> snakes_;
    std::vector<BotsManager*> managers_;
    std::vector<Owned> owned_;
    std::vector<Filed> filed_;
    std::vector<size_t> slotBase_;  // first slot of each cell, x outer, z inner
    std::vector<size_t> claims_;    // per slot: 1 + index into owned_, or 0
    std::vector<const void*> sorted_;
    std::vector<std::pair<const GameObject*, const Food*>> foodObjects_;
};

// The resident set size from /proc/self/statm, taken after the allocator has handed its free
// pages back, and the bytes the allocator has out (glibc only, else 0).
struct MemorySample {
    size_t resident = 0;
    size_t heap = 0;
};
MemorySample SampleMemory();

// coil --headless --soak: returns 0, kExitInvariantBroken or kExitMemoryGrowth.
int RunSoak(const Options& options);

}  // namespace coil
