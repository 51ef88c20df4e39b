// The bots' nearest-food search alone: schedule + Complete over arrays filled once, for
// (bots, food) from a small arena to a crowded one. Food lies on the ground at a constant density
// (0.15 items per square unit), heads anywhere over the same square.
// pair_time is the wall time per head-food pair of the brute-force equivalent.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <span>
#include <vector>

#include "bots/FindNearestFoodJob.h"
#include "platform/jobs/JobSystem.h"

namespace coil {
namespace {

using jobs::NativeArray;

struct Field {
    std::vector<Vec3> food, heads;
};

Field MakeField(int bots, int foodCount) {
    const float side = std::sqrt(static_cast<float>(foodCount) / 0.15f);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> across(-0.5f * side, 0.5f * side);
    Field f;
    for (int i = 0; i < foodCount; ++i) f.food.emplace_back(across(rng), 0.0f, across(rng));
    for (int i = 0; i < bots; ++i) f.heads.emplace_back(across(rng), 0.0f, across(rng));
    return f;
}

void Run(benchmark::State& state, bool bruteForce) {
    const int bots = static_cast<int>(state.range(0));
    const int foodCount = static_cast<int>(state.range(1));
    const int workers = static_cast<int>(state.range(2));
    jobs::JobSystem::SetWorkerCount(workers);
    const Field f = MakeField(bots, foodCount);
    auto food = NativeArray<Vec3>::CopyOf(std::span<const Vec3>(f.food));
    auto heads = NativeArray<Vec3>::CopyOf(std::span<const Vec3>(f.heads));
    auto results = NativeArray<Vec3>::Allocate(f.heads.size(), true);
    FoodBuckets buckets;

    for (auto _ : state) {
        jobs::JobHandle handle =
            bruteForce ? jobs::ScheduleParallelFor(FindNearestFoodJob(food, heads, results), bots, 1)
                       : ScheduleNearestFoodSearch(food, heads, results, buckets);
        handle.Complete();
        buckets.Release();
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["pair_time"] =
        benchmark::Counter(static_cast<double>(bots) * foodCount,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["workers"] = jobs::JobSystem::WorkerCount();
    results.Release();
    heads.Release();
    food.Release();
    jobs::JobSystem::Reset();
}

void BM_NearestFood(benchmark::State& state) {
    Run(state, false);
}

// The main thread's share of the bucketed search: filing the step's food by cell.
void BM_FoodBucketsBuild(benchmark::State& state) {
    const Field f = MakeField(0, static_cast<int>(state.range(0)));
    FoodBuckets buckets;
    for (auto _ : state) {
        buckets.Build(std::span<const Vec3>(f.food));
        buckets.Release();
    }
}
BENCHMARK(BM_FoodBucketsBuild)->ArgName("food")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
void BM_NearestFoodBruteForce(benchmark::State& state) {
    Run(state, true);
}

// The crossover sweep: each way of running the search, forced, over sizes around the game's.
// Path 0: brute force on the calling thread; 1: buckets on the calling thread; 2: buckets on two
// workers; 3: brute force on two workers. Bucket filing is in the time of paths 1 and 2.
void BM_NearestFoodPath(benchmark::State& state) {
    const int bots = static_cast<int>(state.range(0));
    const int foodCount = static_cast<int>(state.range(1));
    const int path = static_cast<int>(state.range(2));
    jobs::JobSystem::SetWorkerCount(path >= 2 ? 2 : 1);
    const Field f = MakeField(bots, foodCount);
    auto food = NativeArray<Vec3>::CopyOf(std::span<const Vec3>(f.food));
    auto heads = NativeArray<Vec3>::CopyOf(std::span<const Vec3>(f.heads));
    auto results = NativeArray<Vec3>::Allocate(f.heads.size(), true);
    const int items =
        (bots + FindNearestFoodGridJob::kHeadsPerItem - 1) / FindNearestFoodGridJob::kHeadsPerItem;

    for (auto _ : state) {
        if (path == 0) {
            SearchNearestFoodBruteForce(food.AsSpan(), heads.AsSpan(), results.AsSpan());
        } else if (path == 3) {
            jobs::ScheduleParallelFor(FindNearestFoodJob(food, heads, results), bots, 1).Complete();
        } else {
            FindNearestFoodGridJob job{food, heads, results, {}};
            job.buckets.Build(food.AsSpan());
            job.buckets.OrderHeads(heads.AsSpan());
            if (path == 1) {
                for (int item = 0; item < items; ++item) job.Execute(item);
            } else {
                jobs::ScheduleParallelFor(job, items, 1).Complete();
            }
            job.buckets.Release();
        }
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["pairs"] = static_cast<double>(bots) * foodCount;
    results.Release();
    heads.Release();
    food.Release();
    jobs::JobSystem::Reset();
}
BENCHMARK(BM_NearestFoodPath)
    ->ArgNames({"bots", "food", "path"})
    ->ArgsProduct({{8, 16, 32, 64, 128, 256, 512, 1024}, {300, 1100, 3000, 10000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Workers: 1 = inline, 2 = the smallest target machine, 0 = every core.
BENCHMARK(BM_NearestFood)
    ->ArgNames({"bots", "food", "workers"})
    ->ArgsProduct({{30}, {300}, {1, 2, 0}})
    ->ArgsProduct({{1000}, {10000}, {1, 2, 0}})
    ->ArgsProduct({{10000}, {100000}, {1, 2, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_NearestFoodBruteForce)
    ->ArgNames({"bots", "food", "workers"})
    ->ArgsProduct({{1000}, {10000}, {1, 2, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace coil
