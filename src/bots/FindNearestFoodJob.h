#pragma once
// For every bot head, the food position nearest to it (3D squared distance; of equally near
// positions the first in array order). Runs over private copies, on worker threads for many heads.
#include <cstdint>
#include <span>

#include "platform/core/Math.h"
#include "platform/jobs/JobHandle.h"
#include "platform/jobs/NativeArray.h"

namespace coil {

// The distance both searches compare, written once so that they round identically.
float FoodDistanceSq(const Vec3& p, const Vec3& h);

// Reference search: every head against every food position.
struct FindNearestFoodJob {
    jobs::NativeArray<Vec3> foodPositions;  // read only
    jobs::NativeArray<Vec3> headPositions;  // read only
    jobs::NativeArray<Vec3> results;        // entry i written by index i only

    FindNearestFoodJob(jobs::NativeArray<Vec3> foodPositions, jobs::NativeArray<Vec3> headPositions,
                       jobs::NativeArray<Vec3> results);
    void Execute(int index) const;
};

// The step's food positions filed in a uniform x/z grid (a counting sort by cell, stable, so each
// cell keeps array order). Built on the main thread before the search is scheduled.
struct FoodBuckets {
    // A food position with its index in the food array: one 16-byte store per item when filing.
    struct Entry {
        Vec3 position;
        int32_t index;
    };
    jobs::NativeArray<int32_t> cellStart;  // cellCount + 1 offsets into `entries`
    jobs::NativeArray<Entry> entries;      // the food grouped by cell
    jobs::NativeArray<int32_t> headOrder;  // head indices by cell column, for locality
    double minX = 0, minZ = 0;
    double cellSize = 1, inverseCellSize = 1;
    int32_t cellsX = 0, cellsZ = 0;

    // False (and nothing allocated) when the positions cannot be bucketed safely (non-finite or
    // beyond a sane range); the caller then searches by brute force.
    bool Build(std::span<const Vec3> food);
    // After Build: heads ordered by cell column (stable), so consecutive searches read the same
    // few columns of entries.
    void OrderHeads(std::span<const Vec3> heads);
    bool IsBuilt() const { return cellStart.IsCreated(); }
    void Release();
};

// Exact accelerated search: rings of cells around the head's cell, outward, until no unvisited
// cell can hold a position as near as the best found. Same results as FindNearestFoodJob.
struct FindNearestFoodGridJob {
    // A head costs a fraction of a microsecond here, less than handing out a work item: each item
    // takes a run of heads.
    static constexpr int kHeadsPerItem = 32;

    jobs::NativeArray<Vec3> foodPositions;
    jobs::NativeArray<Vec3> headPositions;
    jobs::NativeArray<Vec3> results;
    FoodBuckets buckets;

    // Heads headOrder[index * kHeadsPerItem, (index + 1) * kHeadsPerItem), clipped to the count.
    void Execute(int index) const;
    void SearchHead(int head) const;
};

// The brute force on the calling thread, over a copy of the food split by axis.
void SearchNearestFoodBruteForce(std::span<const Vec3> food, std::span<const Vec3> heads,
                                 std::span<Vec3> results);

// The thresholds come from BM_NearestFoodPath (8-1024 heads x 300-10000 food, two cores).
// Filing the food pays from about 32 heads, once the brute force would take a few microseconds.
inline constexpr int kBucketedSearchMinHeads = 32;
inline constexpr int64_t kBucketedSearchMinPairs = 16000;
// Two workers tie with the calling thread at 512 heads over 10000 food and win from about 1000:
// below that, waking them costs more than they save.
inline constexpr int kParallelSearchMinHeads = 640;

// Runs the search that fits the sizes: on the calling thread (the handle is then complete) or,
// for many heads, on the workers (batch size 1). `buckets` must be released by the caller once
// the handle has been completed.
jobs::JobHandle ScheduleNearestFoodSearch(const jobs::NativeArray<Vec3>& foodPositions,
                                          const jobs::NativeArray<Vec3>& headPositions,
                                          const jobs::NativeArray<Vec3>& results, FoodBuckets& buckets);

}  // namespace coil
