// The autopilot's own share of a frame in the default match: one BeforeFrame (the taps and the
// steering) on the shipped scene with the player's run under way. The frames between run
// untimed, so this is what the headless runs and the soak pay on top of the game itself. The
// player by sight is timed alike on a phone's screen: a look every 0.25 s, the held stick between.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "game/Autopilot.h"
#include "game/GameData.h"
#include "platform/core/Engine.h"
#include "platform/jobs/JobSystem.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PauseControl.h"
#include "platform/ui/UiLayout.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

using Clock = std::chrono::steady_clock;

void PilotFrames(benchmark::State& state, PilotKind kind) {
    const test::TempFolder dir("coil-pilot-bench");
    {
        auto engine = std::make_unique<Engine>();
        engine->log = {};
        Settings settings(dir / "settings.json");
        settings.SetInt("tutorialCompleted", 1);  // the tutorial stops time
        engine->settings = &settings;
        engine->random().Seed(1);
        jobs::JobSystem::SetWorkerCount(1);
        auto data = GameData::Load(*engine, std::filesystem::path(COIL_ASSET_DIR) / "game.json", {});
        engine->LoadSceneNow(GameData::kSceneName);
        if (kind == PilotKind::Sight) {
            constexpr float r = SightPlayer::kPhonePixelRatio;
            UiNeeds needs;
            if (const Canvas* c = engine->FindObjectOfType<Canvas>(true))
                needs = NeedsOf(*c, PauseControl{}.buttonSize);
            engine->screenSize =
                UiLayout::Compute(
                    {{SightPlayer::kPhoneWidthCss * r, SightPlayer::kPhoneHeightCss * r}, r, {}}, needs,
                    UiFloors::PhonePage())
                    .logical;
        }
        Autopilot pilot(*engine, kind);
        const float dt = engine->time().fixedDeltaTime;
        for (int i = 0; i < 250; ++i) {  // five seconds into the run
            pilot.BeforeFrame();
            engine->Frame(dt);
        }
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            pilot.BeforeFrame();
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            engine->Frame(dt);
        }
        state.counters["runs"] = pilot.runsStarted();
        engine->DestroyAllNow();
        data.reset();
        engine.reset();
        jobs::JobSystem::Reset();
    }
}

void BM_AutopilotBeforeFrame(benchmark::State& state) {
    PilotFrames(state, PilotKind::Autopilot);
}
void BM_SightPlayerBeforeFrame(benchmark::State& state) {
    PilotFrames(state, PilotKind::Sight);
}

BENCHMARK(BM_AutopilotBeforeFrame)->Iterations(2500)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SightPlayerBeforeFrame)->Iterations(2500)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace coil
