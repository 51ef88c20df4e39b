// Building one frame's draw list from the real game scene ("GameScene" of assets/game.json) on
// a 390 x 844 portrait phone, the player started and five seconds played: the walk over the
// scene and what it puts in the list, without a window or GL. Interpolated half way between
// steps, as play draws. Counters: what the list holds (after culling to the camera's view).
// Beside it, one search of the whole scene for a component no object has (the end screen's,
// in play), which a host that asks every frame pays on top of the list.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "flow/TapStart.h"
#include "game/Autopilot.h"
#include "game/GameData.h"
#include "hud/DeathScreen.h"
#include "platform/core/Engine.h"
#include "platform/jobs/JobSystem.h"
#include "platform/render/DrawList.h"
#include "platform/render/SceneView.h"
#include "platform/settings/Settings.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

constexpr float kDrawListWarmUpSeconds = 5.0f;

class DrawListScene {
  public:
    DrawListScene() {
        const std::filesystem::path file = std::filesystem::path(COIL_ASSET_DIR) / "game.json";
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        engine_ = std::make_unique<Engine>();
        engine_->log = {};
        engine_->screenSize = {390, 844};
        settings_ = std::make_unique<Settings>(dir_ / "settings.json");
        settings_->SetInt("tutorialCompleted", 1);
        engine_->settings = settings_.get();
        engine_->random().Seed(1);
        jobs::JobSystem::SetWorkerCount(1);
        data_ = GameData::LoadFromText(*engine_, text.str(), "game.json", GameOverrides{});
        engine_->LoadSceneNow(GameData::kSceneName);
        pilot_ = std::make_unique<Autopilot>(*engine_);
        const float dt = engine_->time().fixedDeltaTime;
        engine_->Frame(dt);
        if (TapStart* start = engine_->FindObjectOfType<TapStart>()) start->Activate();
        for (int i = 0; i < static_cast<int>(kDrawListWarmUpSeconds / dt + 0.5f); ++i) {
            if (i % 5 == 0) pilot_->BeforeFrame();
            engine_->Frame(dt);
        }
    }
    ~DrawListScene() {
        engine_->DestroyAllNow();
        data_.reset();
        engine_.reset();
        jobs::JobSystem::Reset();
    }
    DrawListScene(const DrawListScene&) = delete;
    DrawListScene& operator=(const DrawListScene&) = delete;

    Engine& engine() { return *engine_; }

  private:
    test::TempFolder dir_{"coil-draw-list-bench"};
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<GameData> data_;
    std::unique_ptr<Autopilot> pilot_;
};

void BM_BuildDrawList(benchmark::State& state) {
    DrawListScene scene;
    DrawList list;
    for (auto _ : state) {
        BuildDrawList(scene.engine(), list, 0.5f);
        benchmark::DoNotOptimize(list.spheres.data());
    }
    state.counters["spheres"] = static_cast<double>(list.spheres.size());
    state.counters["glows"] = static_cast<double>(list.glows.size());
    state.counters["boxes"] = static_cast<double>(list.boxes.size());
    state.counters["world_texts"] = static_cast<double>(list.worldTexts.size());
    state.counters["ui_items"] = static_cast<double>(list.ui.size());
}
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FindAbsentComponent(benchmark::State& state) {
    DrawListScene scene;
    for (auto _ : state) benchmark::DoNotOptimize(scene.engine().FindObjectOfType<DeathScreen>());
}
BENCHMARK(BM_FindAbsentComponent)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace coil
