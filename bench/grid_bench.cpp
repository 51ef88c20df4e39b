#include <benchmark/benchmark.h>

#include <algorithm>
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

// The measuring stick for CellGrid's upkeep: the plain erase-shift grid. Each cell is a vector
// in filing order; taking an element out erases it (the later ones shift down and their
// indices are fixed up); filing appends. Move is always out and in again. Its elements are as
// large as a grid element was when this was the game's grid, so both walk the same memory.
struct AnchorElement {
    Vec3 worldPosition{0.0f};
    int idInGridList = 0;
    char rest[112 - sizeof(Vec3) - sizeof(int)] = {};
};
static_assert(sizeof(AnchorElement) == 112);

class AnchorGrid {
  public:
    void SetUp(const Vec3& groundLocalScale) {
        size_ = {static_cast<int32_t>(std::nearbyint(9.0f * groundLocalScale.x)),
                 static_cast<int32_t>(std::nearbyint(9.0f * groundLocalScale.z))};
        cells_.assign(static_cast<size_t>(size_.x) * static_cast<size_t>(size_.z), {});
    }
    coil::CellIndex gridSize() const { return size_; }
    void Add(AnchorElement& e) {
        const int64_t n = Number(e.worldPosition);
        if (n < 0) return;
        std::vector<AnchorElement*>& cell = cells_[static_cast<size_t>(n)];
        e.idInGridList = static_cast<int>(cell.size());
        cell.push_back(&e);
    }
    void Remove(AnchorElement& e) {
        const int64_t n = Number(e.worldPosition);
        if (n < 0) return;
        std::vector<AnchorElement*>& cell = cells_[static_cast<size_t>(n)];
        const size_t k = static_cast<size_t>(e.idInGridList);
        if (k >= cell.size() || cell[k] != &e) return;
        cell.erase(cell.begin() + static_cast<std::ptrdiff_t>(k));
        for (size_t i = k; i < cell.size(); ++i) cell[i]->idInGridList = static_cast<int>(i);
    }
    void Move(AnchorElement& e, const Vec3& position) {
        Remove(e);
        e.worldPosition = position;
        Add(e);
    }

  private:
    int64_t Number(const Vec3& p) const {
        const int32_t x = static_cast<int32_t>(std::floor(p.x + static_cast<float>(size_.x / 2)));
        const int32_t z = static_cast<int32_t>(std::floor(p.z + static_cast<float>(size_.z / 2)));
        if (x < 0 || z < 0 || x >= size_.x || z >= size_.z) return -1;
        return int64_t{x} * size_.z + z;
    }
    coil::CellIndex size_{};
    std::vector<std::vector<AnchorElement*>> cells_;
};

// Snakes wander over the ground like the game's: the head moves 0.1 per step (speed 5 at 50
// steps a second) on a slowly swinging heading, and every part keeps to the head's trail 0.4
// behind the one in front. Each step files every part again through the grid's Move.
template <class Grid, class Element>
class Arena {
  public:
    Arena(int snakes, int parts, float groundScale) : parts_(parts) {
        grid_.SetUp(Vec3(groundScale, 1.0f, groundScale));
        half_ = static_cast<float>(grid_.gridSize().x / 2) - 1.0f;
        elements_ = std::vector<Element>(static_cast<size_t>(snakes) * static_cast<size_t>(parts));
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
                Element& e = Part(s, p);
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
    const Grid& grid() const { return grid_; }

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
    Element& Part(int s, int p) {
        return elements_[static_cast<size_t>(s) * static_cast<size_t>(parts_) + static_cast<size_t>(p)];
    }

    Grid grid_;
    int parts_;
    float half_ = 0;
    size_t trailLength_ = 0;
    std::vector<Element> elements_;
    std::vector<Snake> snakes_;
};

// Args: snakes, parts per snake, ground scale (5 -> 45 x 45 cells, 20 -> 180 x 180).
template <class Grid, class Element>
void GridMoves(benchmark::State& state) {
    Arena<Grid, Element> arena(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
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
void BM_GridFixedStepMoves(benchmark::State& state) {
    GridMoves<CellGrid, GridElement>(state);
}
void BM_GridAnchorMoves(benchmark::State& state) {
    GridMoves<AnchorGrid, AnchorElement>(state);
}
BENCHMARK(BM_GridFixedStepMoves)
    ->ArgNames({"snakes", "parts", "scale"})
    ->Args({30, 20, 5})
    ->Args({300, 50, 5})
    ->Args({1000, 200, 5})
    ->Args({1000, 200, 20})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridAnchorMoves)
    ->ArgNames({"snakes", "parts", "scale"})
    ->Args({30, 20, 5})
    ->Args({300, 50, 5})
    ->Args({1000, 200, 20})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
