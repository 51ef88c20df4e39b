#pragma once
// A walled square field with a food manager and wandering snakes that are replaced when they
// die: the long runs of the tests and the step benchmark.
#include <vector>

#include "SnakeWorld.h"
#include "match/Match.h"
#include "platform/core/Random.h"

namespace coil::test {

struct ArenaConfig {
    float halfSize = 15.0f;  // the ground spans [-halfSize, halfSize] in x and z
    int snakes = 8;
    int food = 80;
    bool replenish = true;  // keep `snakes` alive by spawning replacements
    uint64_t seed = 7;
};

class Arena {
  public:
    Arena(SnakeWorld& world, const ArenaConfig& config) : w_(world), config_(config), random_(config.seed) {
        Engine& e = w_.engine;
        const float h = config.halfSize;
        // A couple of cells of margin so parts pushed against a wall stay filed.
        Match::Of(w_.engine).grid.SetUp(Vec3((2.0f * h + 4.0f) / 9.0f));

        GameObject* ground = e.CreateGameObject("Ground");
        ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
        groundCollider = ground->AddComponent<Collider>();
        groundCollider->sphere = false;
        groundCollider->size = {2.0f * h, 1.0f, 2.0f * h};

        const Vec3 centres[4] = {{0, 0, h + 0.5f}, {0, 0, -h - 0.5f}, {h + 0.5f, 0, 0}, {-h - 0.5f, 0, 0}};
        const Vec3 sizes[4] = {{2 * h + 2, 2, 1}, {2 * h + 2, 2, 1}, {1, 2, 2 * h + 2}, {1, 2, 2 * h + 2}};
        for (int i = 0; i < 4; ++i) {
            GameObject* wall = e.CreateGameObject("Wall");
            wall->transform().SetPosition(centres[i]);
            wall->AddComponent<Wall>();
            Collider* c = wall->AddComponent<Collider>();
            c->isTrigger = true;
            c->sphere = false;
            c->size = sizes[i];
        }

        GameObject* field = e.CreateGameObject("FoodField");
        manager = field->AddComponent<FoodManager>();
        manager->neededFoodCount = config.food;
        manager->groundCollider = groundCollider;
        manager->foods = {&w_.Tpl("Pellet"), &w_.Tpl("Crumb")};
        manager->appearScale = 1.5f;
        manager->tweenDuration = 0.2f;
        manager->appearEase = Ease::OutQuad;

        for (int i = 0; i < config.snakes; ++i) Spawn();
    }

    // Picks a new target for every snake that has reached its own (or has none yet).
    void Steer() {
        const float h = config_.halfSize - 2.0f;
        for (const Ref<Snake>& r : snakes) {
            Snake* s = r.get();
            if (s == nullptr) continue;
            const Vec3 d = s->targetPoint - s->head->position();
            if (s->targetPoint == Vec3(0.0f) || d.x * d.x + d.z * d.z < 4.0f)
                s->targetPoint = {random_.Range(-h, h), 0.0f, random_.Range(-h, h)};
        }
    }

    // Drops the dead and, when asked to, spawns their replacements. Returns how many were spawned.
    int Replenish() {
        std::erase_if(snakes, [](const Ref<Snake>& r) { return !r; });
        int spawned = 0;
        while (config_.replenish && static_cast<int>(snakes.size()) < config_.snakes) {
            Spawn();
            ++spawned;
        }
        return spawned;
    }

    // Steering, one fixed step, then replacements.
    void Frame() {
        Steer();
        w_.Step();
        Replenish();
    }

    int alive() const {
        int n = 0;
        for (const Ref<Snake>& r : snakes) n += r ? 1 : 0;
        return n;
    }

    FoodManager* manager = nullptr;
    Collider* groundCollider = nullptr;
    std::vector<Ref<Snake>> snakes;

  private:
    void Spawn() {
        // The body trails 5 units behind the head; keep it clear of the walls.
        const float h = config_.halfSize - 6.0f;
        const Vec3 p(random_.Range(-h, h), 0.0f, random_.Range(-h, h));
        snakes.emplace_back(w_.SpawnSnake(p, random_.Range(0.0f, 360.0f)));
    }

    SnakeWorld& w_;
    ArenaConfig config_;
    Random random_;  // the arena's own, so the food field's draws stay as the game makes them
};

}  // namespace coil::test
