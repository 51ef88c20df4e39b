// One full fixed step of a populated field: every snake moves, turns and drags its body (one
// grid move per part), every head runs its contact check, and the physics step delivers the
// eating and wall contacts. Snakes that die are replaced outside the timed part.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../tests/support/Arena.h"

namespace {

using coil::test::Arena;
using coil::test::SnakeWorld;

void BM_FixedStep(benchmark::State& state) {
    const int snakes = static_cast<int>(state.range(0));
    const int food = static_cast<int>(state.range(1));
    // The same crowding for every size: a 40 x 40 field for 30 snakes.
    const float half = 20.0f * std::sqrt(static_cast<float>(snakes) / 30.0f);
    SnakeWorld w;
    Arena arena(w, {.halfSize = half, .snakes = snakes, .food = food, .replenish = true, .seed = 5});
    const float dt = w.engine.time().fixedDeltaTime;
    // Past the grace period, so the heads check.
    for (int i = 0; i < 100; ++i) arena.Frame();

    double parts = 0;  // snake parts moved, summed over the steps
    for (auto _ : state) {
        arena.Steer();
        w.engine.Frame(dt);
        state.PauseTiming();
        for (const auto& s : arena.snakes)
            if (s) parts += static_cast<double>(s->gridElements.size());
        arena.Replenish();
        state.ResumeTiming();
    }
    using benchmark::Counter;
    const double steps = static_cast<double>(state.iterations());
    state.counters["snakes"] = snakes;
    state.counters["food"] = food;
    // Snakes grow as they eat, so the parts per snake are reported too.
    state.counters["parts"] = parts / steps;
    state.counters["per_snake"] = Counter(steps * snakes, Counter::kIsRate | Counter::kInvert);
    state.counters["per_part"] = Counter(parts, Counter::kIsRate | Counter::kInvert);
}
BENCHMARK(BM_FixedStep)
    ->ArgNames({"snakes", "food"})
    ->Args({30, 300})
    ->Args({300, 3000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
