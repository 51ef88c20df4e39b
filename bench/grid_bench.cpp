#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "grid/CellGrid.h"
#include "grid/GridElement.h"

namespace {

using coil::CellGrid;
using coil::GridElement;
using coil::Vec3;

// Snakes wander over the ground like the game's: the head moves 0.1 per step (speed 5 at 50
// steps a second) on a slowly swinging heading, and every part keeps to the head's trail 0.4
// behind the one in front. Each step files every part again through CellGrid::Move.
class Arena {
  public:
    Arena(int snakes, int parts, float groundScale) : parts_(parts) {
        grid_.SetUp(Vec3(groundScale, 1.0f, groundScale));
        half_ = static_cast<float>(grid_.gridSize().x / 2) - 1.0f;
        elements_ = std::vector<GridElement>(static_cast<size_t>(snakes) * static_cast<size_t>(parts));
        trailLength_ = static_cast<size_t>(parts - 1) * kStepsPerGap + 1;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int s = 0; s < snakes; ++s) {
            Snake sn;
            sn.head = {(unit(rng) * 2 - 1) * half_, 0, (unit(rng) * 2 - 1) * half_};
            sn.heading = unit(rng) * 6.2831853f;
            sn.swing = 0.02f + 0.06f * unit(rng);
            sn.phase = unit(rng) * 6.2831853f;
            sn.trail.resize(trailLength_);
            // Lay the body out along a trail walked beforehand.
            for (size_t i = 0; i < trailLength_; ++i) Advance(sn);
            snakes_.push_back(std::move(sn));
        }
        for (int s = 0; s < snakes; ++s)
            for (int p = 0; p < parts; ++p) {
                GridElement& e = Part(s, p);
                e.worldPosition = PartPosition(snakes_[static_cast<size_t>(s)], p);
                grid_.Add(e);
            }
    }

    void FixedStep() {
        for (size_t s = 0; s < snakes_.size(); ++s) {
            Snake& sn = snakes_[s];
            Advance(sn);
            for (int p = 0; p < parts_; ++p) grid_.Move(Part(static_cast<int>(s), p), PartPosition(sn, p));
        }
    }
    size_t partCount() const { return elements_.size(); }
    const CellGrid& grid() const { return grid_; }

  private:
    static constexpr size_t kStepsPerGap = 4;  // 0.4 between parts at 0.1 per step
    struct Snake {
        Vec3 head;
        float heading, swing, phase;
        std::vector<Vec3> trail;  // ring buffer of head positions
        size_t newest = 0;
        uint32_t age = 0;
    };

    void Advance(Snake& sn) {
        sn.heading += sn.swing * std::sin(sn.phase + 0.01f * static_cast<float>(++sn.age));
        Vec3 next = sn.head + 0.1f * Vec3(std::sin(sn.heading), 0, std::cos(sn.heading));
        // Turn back at the walls.
        if (std::fabs(next.x) > half_) sn.heading = -sn.heading;
        if (std::fabs(next.z) > half_) sn.heading = 3.1415927f - sn.heading;
        if (std::fabs(next.x) > half_ || std::fabs(next.z) > half_) next = sn.head;
        sn.head = next;
        if (++sn.newest == trailLength_) sn.newest = 0;
        sn.trail[sn.newest] = next;
    }
    Vec3 PartPosition(const Snake& sn, int p) const {
        const size_t back = static_cast<size_t>(p) * kStepsPerGap;
        return sn.trail[sn.newest >= back ? sn.newest - back : sn.newest + trailLength_ - back];
    }
    GridElement& Part(int s, int p) {
        return elements_[static_cast<size_t>(s) * static_cast<size_t>(parts_) + static_cast<size_t>(p)];
    }

    CellGrid grid_;
    int parts_;
    float half_ = 0;
    size_t trailLength_ = 0;
    std::vector<GridElement> elements_;
    std::vector<Snake> snakes_;
};

// Args: snakes, parts per snake, ground scale (5 -> 45 x 45 cells, 20 -> 180 x 180).
void BM_GridFixedStepMoves(benchmark::State& state) {
    Arena arena(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                static_cast<float>(state.range(2)));
    for (auto _ : state) {
        arena.FixedStep();
        benchmark::ClobberMemory();
    }
    const double parts = static_cast<double>(arena.partCount());
    state.counters["parts"] = parts;
    state.counters["cells"] = static_cast<double>(arena.grid().gridSize().x) * arena.grid().gridSize().z;
    // Time per part move (seconds, shown in ns).
    state.counters["per_move"] = benchmark::Counter(
        parts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(parts));
}
BENCHMARK(BM_GridFixedStepMoves)
    ->ArgNames({"snakes", "parts", "scale"})
    ->Args({30, 20, 5})
    ->Args({300, 50, 5})
    ->Args({1000, 200, 5})
    ->Args({1000, 200, 20})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
