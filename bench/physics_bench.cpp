// Cost of one fixed step of trigger contacts: a few bodies among static triggers (food),
// as in a match, and the same at a much larger scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace coil {
namespace {

// Triggers and bodies are scattered over one square, then each iteration moves the bodies untimed
// and times a single world step. Both argument pairs keep ten triggers to a body and the same
// density, so a difference in time per body comes from scale and not from crowding.
void BM_PhysicsStep(benchmark::State& state) {
    const int bodyCount = static_cast<int>(state.range(0));
    const int triggerCount = static_cast<int>(state.range(1));
    Engine engine;
    engine.log = {};
    // The fixed seed gives every run with the same arguments the same layout and headings.
    Random rng(3);
    // With 10000 triggers half is 150, a square of 300 x 300.
    const float half = std::sqrt(static_cast<float>(triggerCount)) * 1.5f;  // a trigger per 9 square units

    for (int i = 0; i < triggerCount; ++i) {
        GameObject* g = engine.CreateGameObject("food");
        g->transform().SetPosition({rng.Range(-half, half), 0, rng.Range(-half, half)});
        auto* c = g->AddComponent<Collider>();
        c->isTrigger = true;
        c->radius = 0.25f;
    }
    // Even sides stand at +x and -x and run along z; odd sides stand at +z and -z and run along x.
    for (int side = 0; side < 4; ++side) {  // the arena walls: far larger than a grid cell
        GameObject* g = engine.CreateGameObject("wall");
        const float s = side < 2 ? 1.0f : -1.0f;
        g->transform().SetPosition(side % 2 == 0 ? Vec3(s * half, 0, 0) : Vec3(0, 0, s * half));
        auto* c = g->AddComponent<Collider>();
        c->isTrigger = true;
        c->sphere = false;
        c->size = side % 2 == 0 ? Vec3(1, 2, 2 * half) : Vec3(2 * half, 2, 1);
    }
    struct Mover {
        Transform* t;
        Vec3 velocity;
    };
    std::vector<Mover> movers;
    for (int i = 0; i < bodyCount; ++i) {
        GameObject* g = engine.CreateGameObject("head");
        g->transform().SetPosition({rng.Range(-half, half), 0, rng.Range(-half, half)});
        g->AddComponent<Rigidbody>();
        g->AddComponent<Collider>()->radius = 0.5f;
        const float a = rng.Range(0.0f, 6.2831853f);
        movers.push_back({&g->transform(), Vec3(std::cos(a), 0, std::sin(a)) * 0.1f});  // 5 units/s at 50 Hz
    }
    PhysicsWorld& world = engine.physics();
    // Contacts already present in the random layout begin in this step, so they stay out of the
    // time and the counters.
    world.Step();

    size_t began = 0, narrow = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (Mover& m : movers) {
            Vec3 p = m.t->position() + m.velocity;
            // The position was computed with the old velocity, so a body may end up to 0.1
            // outside; the flipped velocity takes it back in on the next step.
            if (std::fabs(p.x) > half) m.velocity.x = -m.velocity.x;
            if (std::fabs(p.z) > half) m.velocity.z = -m.velocity.z;
            m.t->SetPosition(p);
        }
        state.ResumeTiming();
        world.Step();
        // Summed after every step, then divided by the iterations below to give a mean.
        began += world.lastStep().began;
        narrow += world.lastStep().narrowTests;
    }
    state.counters["enters/step"] =
        benchmark::Counter(static_cast<double>(began) / static_cast<double>(state.iterations()));
    state.counters["tests/step"] =
        benchmark::Counter(static_cast<double>(narrow) / static_cast<double>(state.iterations()));
    state.counters["cell"] = world.cellSize();
}
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"bodies", "triggers"})
    ->Args({30, 300})
    ->Args({1000, 10000})
    ->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace coil
