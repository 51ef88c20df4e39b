#include <benchmark/benchmark.h>

#include "platform/jobs/JobSystem.h"
#include "platform/jobs/NativeArray.h"

namespace {

using coil::jobs::JobSystem;
using coil::jobs::NativeArray;

// Near-empty work, so the time is the job system's own: the game schedules about 30 seekers per step.
struct TinyJob {
    NativeArray<float> out;
    void Execute(int index) const { out[index] = static_cast<float>(index) * 0.5f; }
};

// Arg: worker count (1 = inline, 0 = every core).
void BM_ScheduleComplete30Batch1(benchmark::State& state) {
    JobSystem::SetWorkerCount(static_cast<int>(state.range(0)));
    state.counters["workers"] = JobSystem::WorkerCount();
    const TinyJob job{NativeArray<float>::Allocate(30)};
    for (auto _ : state) {
        coil::jobs::ScheduleParallelFor(job, 30, 1).Complete();
    }
    benchmark::DoNotOptimize(job.out[29]);
    NativeArray<float> out = job.out;
    out.Release();
    JobSystem::Reset();
}
BENCHMARK(BM_ScheduleComplete30Batch1)->ArgName("workers")->Arg(1)->Arg(0)->UseRealTime();

}  // namespace
