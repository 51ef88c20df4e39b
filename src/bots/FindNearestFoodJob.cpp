// Built with -ffp-contract=off: the brute-force and the bucketed search must round every
// squared distance the same way, or ties and near-ties would come out differently.
#include "bots/FindNearestFoodJob.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "platform/jobs/JobSystem.h"

namespace coil {

namespace {

inline float DistanceSq(const Vec3& p, const Vec3& h) {
    const float dx = p.x - h.x;
    const float dy = p.y - h.y;
    const float dz = p.z - h.z;
    return dx * dx + dy * dy + dz * dz;
}

// Positions farther out than this are searched by brute force; the bucket arithmetic stays far
// from overflow below it.
constexpr double kMaxBucketedCoordinate = 1e30;
// Average food items per cell.
constexpr double kFoodPerCell = 2.0;

// Clamped into the grid; truncation is the floor here because negative values clamp to 0 first.
inline int32_t CellCoordinate(double v, double origin, double inverseCellSize, int32_t cells) {
    const double c = (v - origin) * inverseCellSize;
    if (!(c > 0.0)) return 0;
    if (c >= static_cast<double>(cells - 1)) return cells - 1;
    return static_cast<int32_t>(c);
}

// In array order, keeping the first strictly nearest. Distances go in blocks, computed and tested
// against the best without branches (vectorisable); only a block with a nearer item is walked again
// in order, so the updates are exactly those of the plain loop.
void BruteForce(const Vec3* food, size_t foodCount, const Vec3& h, Vec3& result) {
    constexpr size_t kBlock = 16;
    float best = kMaxFloat;
    float d[kBlock];
    size_t i = 0;
    for (; i + kBlock <= foodCount; i += kBlock) {
        for (size_t k = 0; k < kBlock; ++k) d[k] = DistanceSq(food[i + k], h);
        int nearer = 0;
        for (size_t k = 0; k < kBlock; ++k) nearer |= d[k] < best ? 1 : 0;
        if (nearer == 0) continue;
        for (size_t k = 0; k < kBlock; ++k) {
            if (d[k] < best) {
                result = food[i + k];
                best = d[k];
            }
        }
    }
    for (; i < foodCount; ++i) {
        const float dist = DistanceSq(food[i], h);
        if (dist < best) {
            result = food[i];
            best = dist;
        }
    }
}

}  // namespace

float FoodDistanceSq(const Vec3& p, const Vec3& h) {
    return DistanceSq(p, h);
}

// ------------------------------------------------------------------------------ brute force

FindNearestFoodJob::FindNearestFoodJob(jobs::NativeArray<Vec3> foodPositions,
                                       jobs::NativeArray<Vec3> headPositions, jobs::NativeArray<Vec3> results)
    : foodPositions(std::move(foodPositions)),
      headPositions(std::move(headPositions)),
      results(std::move(results)) {}

void FindNearestFoodJob::Execute(int index) const {
    const size_t i = static_cast<size_t>(index);
    const size_t n = foodPositions.size();
    BruteForce(n > 0 ? foodPositions.data() : nullptr, n, headPositions[i], results[i]);
}

// ------------------------------------------------------------------------------ buckets

bool FoodBuckets::Build(std::span<const Vec3> food) {
    Release();
    if (food.empty() || food.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;

    double x0 = food[0].x, x1 = food[0].x, z0 = food[0].z, z1 = food[0].z;
    for (const Vec3& p : food) {
        if (!(std::fabs(p.x) <= kMaxBucketedCoordinate) || !(std::fabs(p.z) <= kMaxBucketedCoordinate))
            return false;
        x0 = std::min(x0, static_cast<double>(p.x));
        x1 = std::max(x1, static_cast<double>(p.x));
        z0 = std::min(z0, static_cast<double>(p.z));
        z1 = std::max(z1, static_cast<double>(p.z));
    }
    const double width = x1 - x0;
    const double depth = z1 - z0;
    const double wantedCells = std::max(1.0, static_cast<double>(food.size()) / kFoodPerCell);
    // Square cells of about kFoodPerCell items each; a flat spread (a line of food) gets cells
    // along its length only.
    double size = std::max(std::sqrt(width * depth / wantedCells), std::max(width, depth) / wantedCells);
    if (!(size > 0.0)) size = 1.0;

    minX = x0;
    minZ = z0;
    cellSize = size;
    inverseCellSize = 1.0 / size;
    cellsX = static_cast<int32_t>(std::min(std::floor(width * inverseCellSize) + 1.0, wantedCells + 1.0));
    cellsZ = static_cast<int32_t>(std::min(std::floor(depth * inverseCellSize) + 1.0, wantedCells + 1.0));
    const size_t cellCount = static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ);

    // A stable sort by cell in two counting passes, by column and then by cell within each
    // column: every pass writes to a few hundred sequential streams, which stay in cache, where
    // one pass by cell would scatter across the whole array.
    auto columnOf = [this](const Vec3& p) { return CellCoordinate(p.x, minX, inverseCellSize, cellsX); };
    auto rowOf = [this](const Vec3& p) { return CellCoordinate(p.z, minZ, inverseCellSize, cellsZ); };
    static thread_local std::vector<int32_t> columnStart;
    static thread_local std::vector<Entry> byColumn;
    columnStart.assign(static_cast<size_t>(cellsX) + 1, 0);
    byColumn.resize(food.size());
    for (const Vec3& p : food) ++columnStart[static_cast<size_t>(columnOf(p)) + 1];
    for (size_t x = 0; x + 1 < columnStart.size(); ++x) columnStart[x + 1] += columnStart[x];
    for (size_t i = 0; i < food.size(); ++i)
        byColumn[static_cast<size_t>(columnStart[static_cast<size_t>(columnOf(food[i]))]++)] = {
            food[i], static_cast<int32_t>(i)};
    // columnStart[x] now holds the end of column x.

    cellStart = jobs::NativeArray<int32_t>::Allocate(cellCount + 1, false);
    entries = jobs::NativeArray<Entry>::Allocate(food.size(), false);
    int32_t* start = cellStart.data();
    Entry* out = entries.data();
    static thread_local std::vector<int32_t> rowCursor;
    int32_t columnBegin = 0;
    for (int32_t x = 0; x < cellsX; ++x) {
        const int32_t columnEnd = columnStart[static_cast<size_t>(x)];
        rowCursor.assign(static_cast<size_t>(cellsZ) + 1, 0);
        for (int32_t k = columnBegin; k < columnEnd; ++k)
            ++rowCursor[static_cast<size_t>(rowOf(byColumn[static_cast<size_t>(k)].position)) + 1];
        rowCursor[0] = columnBegin;
        for (size_t z = 0; z + 1 < rowCursor.size(); ++z) rowCursor[z + 1] += rowCursor[z];
        std::copy(rowCursor.begin(), rowCursor.end() - 1,
                  start + static_cast<size_t>(x) * static_cast<size_t>(cellsZ));
        for (int32_t k = columnBegin; k < columnEnd; ++k) {
            const Entry& e = byColumn[static_cast<size_t>(k)];
            out[rowCursor[static_cast<size_t>(rowOf(e.position))]++] = e;
        }
        columnBegin = columnEnd;
    }
    start[cellCount] = static_cast<int32_t>(food.size());
    return true;
}

void FoodBuckets::OrderHeads(std::span<const Vec3> heads) {
    if (headOrder.IsCreated()) headOrder.Release();
    headOrder = jobs::NativeArray<int32_t>::Allocate(heads.size(), false);
    std::vector<int32_t> columnStart(static_cast<size_t>(cellsX) + 1, 0);
    auto columnOf = [this](const Vec3& h) {
        // Heads beyond the bucketed range are searched by brute force; any column will do.
        return std::fabs(h.x) <= kMaxBucketedCoordinate ? CellCoordinate(h.x, minX, inverseCellSize, cellsX)
                                                        : 0;
    };
    for (const Vec3& h : heads) ++columnStart[static_cast<size_t>(columnOf(h)) + 1];
    for (size_t c = 0; c + 1 < columnStart.size(); ++c) columnStart[c + 1] += columnStart[c];
    int32_t* order = headOrder.data();
    for (size_t i = 0; i < heads.size(); ++i)
        order[columnStart[static_cast<size_t>(columnOf(heads[i]))]++] = static_cast<int32_t>(i);
}

void FoodBuckets::Release() {
    if (cellStart.IsCreated()) cellStart.Release();
    if (entries.IsCreated()) entries.Release();
    if (headOrder.IsCreated()) headOrder.Release();
    cellStart = {};
    entries = {};
    headOrder = {};
}

// ------------------------------------------------------------------------------ ring search

void FindNearestFoodGridJob::Execute(int index) const {
    const int first = index * kHeadsPerItem;
    const int last = std::min(first + kHeadsPerItem, static_cast<int>(headPositions.size()));
    const int32_t* order = buckets.headOrder.data();
    for (int k = first; k < last; ++k) SearchHead(order[k]);
}

void FindNearestFoodGridJob::SearchHead(int head) const {
    const size_t slot = static_cast<size_t>(head);
    const Vec3 h = headPositions[slot];
    if (!(std::fabs(h.x) <= kMaxBucketedCoordinate) || !(std::fabs(h.z) <= kMaxBucketedCoordinate)) {
        BruteForce(foodPositions.data(), foodPositions.size(), h, results[slot]);
        return;
    }
    const FoodBuckets& b = buckets;
    const int32_t* start = b.cellStart.data();
    const FoodBuckets::Entry* entries = b.entries.data();

    float best = kMaxFloat;
    int32_t bestIndex = -1;
    Vec3 bestPosition{0.0f};
    // Lexicographic minimum of (distance, array index): what the in-order brute force keeps.
    auto scan = [&](int32_t first, int32_t last) {
        for (int32_t k = first; k < last; ++k) {
            const FoodBuckets::Entry& e = entries[k];
            const float d = DistanceSq(e.position, h);
            if (d < best || (d == best && bestIndex >= 0 && e.index < bestIndex)) {
                best = d;
                bestIndex = e.index;
                bestPosition = e.position;
            }
        }
    };
    // Cells (cx, z0..z1), clipped to the grid, are contiguous in `entries`.
    auto scanColumn = [&](int32_t cx, int32_t z0, int32_t z1) {
        if (cx < 0 || cx >= b.cellsX) return;
        z0 = std::max(z0, 0);
        z1 = std::min(z1, b.cellsZ - 1);
        if (z0 > z1) return;
        scan(start[cx * b.cellsZ + z0], start[cx * b.cellsZ + z1 + 1]);
    };

    const double hx = h.x, hz = h.z;
    const int32_t cx = CellCoordinate(hx, b.minX, b.inverseCellSize, b.cellsX);
    const int32_t cz = CellCoordinate(hz, b.minZ, b.inverseCellSize, b.cellsZ);
    // Slack for the rounding of cell coordinates, far above what double arithmetic can lose.
    const double slack = 1e-7 * (b.cellSize + std::fabs(b.minX) + std::fabs(b.minZ) + std::fabs(hx) +
                                 std::fabs(hz) + b.cellSize * (b.cellsX + b.cellsZ));

    for (int32_t r = 0;; ++r) {
        if (r == 0) {
            scanColumn(cx, cz, cz);
        } else {
            scanColumn(cx - r, cz - r, cz + r);
            scanColumn(cx + r, cz - r, cz + r);
            for (int32_t x = std::max(cx - r + 1, 0); x <= std::min(cx + r - 1, b.cellsX - 1); ++x) {
                scanColumn(x, cz - r, cz - r);
                scanColumn(x, cz + r, cz + r);
            }
        }
        const int32_t x0 = cx - r, x1 = cx + r, z0 = cz - r, z1 = cz + r;
        if (x0 <= 0 && x1 >= b.cellsX - 1 && z0 <= 0 && z1 >= b.cellsZ - 1) break;  // every cell seen
        if (bestIndex < 0) continue;
        // Every unseen item lies beyond one of the square's sides that still has cells behind it;
        // its x/z distance from the head, and so its 3D distance, is at least that side's gap.
        double gap = std::numeric_limits<double>::infinity();
        if (x0 > 0) gap = std::min(gap, hx - (b.minX + x0 * b.cellSize));
        if (x1 < b.cellsX - 1) gap = std::min(gap, (b.minX + (x1 + 1) * b.cellSize) - hx);
        if (z0 > 0) gap = std::min(gap, hz - (b.minZ + z0 * b.cellSize));
        if (z1 < b.cellsZ - 1) gap = std::min(gap, (b.minZ + (z1 + 1) * b.cellSize) - hz);
        gap -= slack;
        // Single-precision distances are within a few ulps of the true ones: only stop when
        // every unseen item is certain to round to more than the best (ties must be seen too).
        if (gap > 0.0 && gap * gap * (1.0 - 1e-5) - 1e-37 > static_cast<double>(best)) break;
    }
    if (bestIndex >= 0) results[slot] = bestPosition;
}

// ------------------------------------------------------------------------------ scheduling

jobs::JobHandle ScheduleNearestFoodSearch(const jobs::NativeArray<Vec3>& foodPositions,
                                          const jobs::NativeArray<Vec3>& headPositions,
                                          const jobs::NativeArray<Vec3>& results, FoodBuckets& buckets) {
    const int count = static_cast<int>(headPositions.size());
    const int64_t pairs =
        static_cast<int64_t>(foodPositions.size()) * static_cast<int64_t>(headPositions.size());
    if (count > 0 && pairs > kBucketedSearchMinPairs && buckets.Build(foodPositions.AsSpan())) {
        buckets.OrderHeads(headPositions.AsSpan());
        const int items =
            (count + FindNearestFoodGridJob::kHeadsPerItem - 1) / FindNearestFoodGridJob::kHeadsPerItem;
        return jobs::ScheduleParallelFor(
            FindNearestFoodGridJob{foodPositions, headPositions, results, buckets}, items, 1);
    }
    return jobs::ScheduleParallelFor(FindNearestFoodJob(foodPositions, headPositions, results), count, 1);
}

}  // namespace coil
