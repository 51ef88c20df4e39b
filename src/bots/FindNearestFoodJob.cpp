// Built with -ffp-contract=off: the brute-force and the bucketed search must round every
// squared distance the same way, or ties and near-ties would come out differently.
#include "bots/FindNearestFoodJob.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Four lanes of single-precision arithmetic; lane by lane the same rounding as the scalar code.
using Float4 = float __attribute__((vector_size(16)));
using Mask4 = int32_t __attribute__((vector_size(16)));

inline Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Float4 Splat4(float v) {
    return Float4{v, v, v, v};
}

inline bool AnyLane(Mask4 m) {
    uint64_t halves[2];
    std::memcpy(halves, &m, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

constexpr size_t kColumnBlock = 16;

// The same walk over food split by axis, sixteen distances per block. A block is only walked item
// by item when one of its distances is below the best, as in BruteForce. The columns run to a whole
// number of blocks, padded with NaN, whose distance is never below anything.
void BruteForceColumns(const float* xs, const float* ys, const float* zs, size_t paddedCount,
                       const Vec3* food, const Vec3& h, Vec3& result) {
    const Float4 hx = Splat4(h.x), hy = Splat4(h.y), hz = Splat4(h.z);
    float best = kMaxFloat;
    size_t bestIndex = paddedCount;
    for (size_t i = 0; i < paddedCount; i += kColumnBlock) {
        Float4 d[kColumnBlock / 4];
        Mask4 nearer{0, 0, 0, 0};
        const Float4 b = Splat4(best);
        for (size_t k = 0; k < kColumnBlock / 4; ++k) {
            const Float4 dx = Load4(xs + i + 4 * k) - hx;
            const Float4 dy = Load4(ys + i + 4 * k) - hy;
            const Float4 dz = Load4(zs + i + 4 * k) - hz;
            d[k] = dx * dx + dy * dy + dz * dz;
            nearer |= d[k] < b;
        }
        if (!AnyLane(nearer)) continue;
        for (size_t k = 0; k < kColumnBlock; ++k) {
            const float dist = d[k / 4][k % 4];
            if (dist < best) {
                bestIndex = i + k;
                best = dist;
            }
        }
    }
    if (bestIndex < paddedCount) result = food[bestIndex];
}

}  // namespace

void SearchNearestFoodBruteForce(std::span<const Vec3> food, std::span<const Vec3> heads,
                                 std::span<Vec3> results) {
    // Kept between calls: the search runs every fixed step.
    static thread_local std::vector<float> xs, ys, zs;
    const size_t n = food.size();
    const size_t padded = (n + kColumnBlock - 1) / kColumnBlock * kColumnBlock;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    xs.assign(padded, nan);
    ys.assign(padded, nan);
    zs.assign(padded, nan);
    for (size_t i = 0; i < n; ++i) {
        xs[i] = food[i].x;
        ys[i] = food[i].y;
        zs[i] = food[i].z;
    }
    for (size_t i = 0; i < heads.size(); ++i)
        BruteForceColumns(xs.data(), ys.data(), zs.data(), padded, food.data(), heads[i], results[i]);
}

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

    // The range test of kMaxBucketedCoordinate done in float: no float lies between the two.
    static const float limit = [] {
        const float f = static_cast<float>(kMaxBucketedCoordinate);
        return static_cast<double>(f) > kMaxBucketedCoordinate ? std::nextafter(f, 0.0f) : f;
    }();
    float fx0 = food[0].x, fx1 = food[0].x, fz0 = food[0].z, fz1 = food[0].z;
    bool bucketable = true;
    for (const Vec3& p : food) {
        bucketable &= std::fabs(p.x) <= limit && std::fabs(p.z) <= limit;
        fx0 = p.x < fx0 ? p.x : fx0;
        fx1 = p.x > fx1 ? p.x : fx1;
        fz0 = p.z < fz0 ? p.z : fz0;
        fz1 = p.z > fz1 ? p.z : fz1;
    }
    if (!bucketable) return false;
    const double x0 = fx0, x1 = fx1, z0 = fz0, z1 = fz1;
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

    // A stable counting sort by cell, each item's cell worked out once. Column-major cells, so a
    // column's cells are contiguous in `entries`.
    static thread_local std::vector<int32_t> cellOf, cursor;
    cellOf.resize(food.size());
    cellStart = jobs::NativeArray<int32_t>::Allocate(cellCount + 1, true);
    entries = jobs::NativeArray<Entry>::Allocate(food.size(), false);
    int32_t* start = cellStart.data();
    // x and z side by side in two double lanes, clamped as CellCoordinate clamps.
    using Double2 = double __attribute__((vector_size(16)));
    using Bits2 = int64_t __attribute__((vector_size(16)));
    using Float2 = float __attribute__((vector_size(8)));
    using Int2 = int32_t __attribute__((vector_size(8)));
    const Double2 origin{minX, minZ}, scale{inverseCellSize, inverseCellSize};
    const Double2 last{static_cast<double>(cellsX - 1), static_cast<double>(cellsZ - 1)};
    for (size_t i = 0; i < food.size(); ++i) {
        const Float2 f{food[i].x, food[i].z};
        Double2 c = (__builtin_convertvector(f, Double2) - origin) * scale;
        c = reinterpret_cast<Double2>(reinterpret_cast<Bits2>(c) & (c > Double2{0.0, 0.0}));
        const Bits2 below = c < last;
        c = reinterpret_cast<Double2>((reinterpret_cast<Bits2>(c) & below) |
                                      (reinterpret_cast<Bits2>(last) & ~below));
        const Int2 cell = __builtin_convertvector(c, Int2);
        cellOf[i] = cell[0] * cellsZ + cell[1];
        ++start[cellOf[i] + 1];
    }
    for (size_t c = 0; c < cellCount; ++c) start[c + 1] += start[c];
    cursor.assign(start, start + cellCount);
    Entry* out = entries.data();
    for (size_t i = 0; i < food.size(); ++i)
        out[cursor[static_cast<size_t>(cellOf[i])]++] = {food[i], static_cast<int32_t>(i)};
    return true;
}

void FoodBuckets::OrderHeads(std::span<const Vec3> heads) {
    if (headOrder.IsCreated()) headOrder.Release();
    headOrder = jobs::NativeArray<int32_t>::Allocate(heads.size(), false);
    static thread_local std::vector<int32_t> columnStart;
    columnStart.assign(static_cast<size_t>(cellsX) + 1, 0);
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
    if (count == 0) return {};
    const int64_t pairs =
        static_cast<int64_t>(foodPositions.size()) * static_cast<int64_t>(headPositions.size());
    if (count >= kBucketedSearchMinHeads && pairs >= kBucketedSearchMinPairs &&
        buckets.Build(foodPositions.AsSpan())) {
        buckets.OrderHeads(headPositions.AsSpan());
        const FindNearestFoodGridJob job{foodPositions, headPositions, results, buckets};
        const int items =
            (count + FindNearestFoodGridJob::kHeadsPerItem - 1) / FindNearestFoodGridJob::kHeadsPerItem;
        if (count >= kParallelSearchMinHeads && jobs::JobSystem::WorkerCount() > 1)
            return jobs::ScheduleParallelFor(job, items, 1);
        for (int item = 0; item < items; ++item) job.Execute(item);
        return {};
    }
    // On two cores the split brute force beats the reference one on the workers at every size measured.
    SearchNearestFoodBruteForce(foodPositions.AsSpan(), headPositions.AsSpan(), results.AsSpan());
    return {};
}

}  // namespace coil
