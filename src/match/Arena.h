#pragma once
// The arena's extent, in one place: the ground that sizes the grid, the boxes the spawners draw
// from, and the walls' inner box that the autopilot and the soak keep to.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/physics/Bounds.h"

namespace coil {

class Collider;

class Arena {
  public:
    enum class SpawnArea { Food, Bots };

    // The ground's local scale: the grid has 9 cells per unit along x and z.
    void SetGround(const Vec3& localScale);
    bool hasGround() const { return hasGround_; }
    const Vec3& groundScale() const { return groundScale_; }

    // The box a spawner draws its points from (a collider's world bounds).
    void SetSpawnArea(SpawnArea area, const Bounds& box);
    const Bounds& spawnArea(SpawnArea area) const { return spawn_[Index(area)]; }
    // A point of the area on the ground plane: x, then z, from the shared random stream.
    Vec3 SpawnPoint(SpawnArea area, Random& random) const;

    // A wall: a long thin box along one side of the arena (its collider's world bounds).
    void AddWall(Collider& wall);
    // The box inside the live walls' inner faces, in x and z; false when there are none.
    bool Inner(Bounds& out) const;

  private:
    static size_t Index(SpawnArea a) { return a == SpawnArea::Food ? 0 : 1; }

    bool hasGround_ = false;
    Vec3 groundScale_{0.0f};
    Bounds spawn_[2]{};
    std::vector<Ref<Collider>> walls_;
};

}  // namespace coil
