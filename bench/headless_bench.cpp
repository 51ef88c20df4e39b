// The default match as `coil --headless` plays it: a session on a fresh data folder (so the
// tutorial shows first), the host driver stepping one engine frame at a time, the autopilot
// before each frame and the run recorded. One iteration is one frame; the 3000 frames are the
// headless default of 60 s of game time. The headless runner's own tallies (meals, deaths) and
// its summary are left out.
//
// Counters: game_x is game seconds per wall second of the frames; autopilot_pct is the share of
// that wall time spent in Autopilot::BeforeFrame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/HostDriver.h"
#include "app/Options.h"
#include "app/ReplayRun.h"
#include "app/Session.h"
#include "game/Autopilot.h"
#include "platform/jobs/JobSystem.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

using Clock = std::chrono::steady_clock;

void BM_HeadlessMatch(benchmark::State& state) {
    const test::TempFolder dir("coil-headless-bench");
    Options o;
    o.headless = true;
    o.workers = static_cast<int>(state.range(0));
    double wall = 0, pilotWall = 0;
    long frames = 0;
    float dt = 0;
    {
        Session session(o, dir.Path());
        Engine& engine = session.engine();
        engine.log = {};
        HostDriver host(session);
        Autopilot pilot(engine);
        host.beforeFrame = [&] {
            const Clock::time_point start = Clock::now();
            pilot.BeforeFrame();
            pilotWall += std::chrono::duration<double>(Clock::now() - start).count();
        };
        RunRecorder recorder(host, StartOf(o, session));
        dt = engine.time().fixedDeltaTime;
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            host.Step();
            const double s = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(s);
            wall += s;
            ++frames;
        }
        state.counters["workers"] = jobs::JobSystem::WorkerCount();
        benchmark::DoNotOptimize(recorder.Finish());
    }
    jobs::JobSystem::Reset();
    state.counters["game_x"] = wall > 0 ? static_cast<double>(frames) * dt / wall : 0;
    state.counters["autopilot_pct"] = wall > 0 ? 100.0 * pilotWall / wall : 0;
}
// Arg: worker count, 0 (every core the process may use) as the headless default.
BENCHMARK(BM_HeadlessMatch)
    ->ArgName("workers")
    ->Arg(0)
    ->Iterations(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace coil
