// One full fixed step of the real game: the scene "GameScene" from assets/game.json, with the
// player started, driven frame by frame with exactly one fixed step per frame. Each iteration
// is a whole frame (fixed step, Update, delayed calls, tweens, LateUpdate, destruction), timed
// on its own, so the 99th percentile is reported next to the mean. The autopilot that steers the
// player (and taps retry after a death) runs outside the timed part.
//
// Stress: the same data with 1000 bots and 10000 food. The default ground (48 x 48 units) gives
// a bot about 2 square units, less than its own body, so the stress scene runs on a ground and
// walls scaled up by kStressScale (about the default's bots per area); the same counts in the
// default arena are measured as well, for the headless runs that use it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bots/BotsOptimizer.h"
#include "food/FoodManager.h"
#include "game/Autopilot.h"
#include "game/GameData.h"
#include "match/Match.h"
#include "match/TapStart.h"
#include "platform/core/Engine.h"
#include "platform/jobs/JobSystem.h"
#include "platform/settings/Settings.h"
#include "snake/Snake.h"

namespace coil {
namespace {

using Clock = std::chrono::steady_clock;

constexpr float kStressScale = 7.0f;  // sqrt(1000 / 20) ~ 7: the default's bots per square unit
constexpr float kWarmUpSeconds = 5.0f;

std::string ReadGameJson() {
    const std::filesystem::path file = std::filesystem::path(COIL_ASSET_DIR) / "game.json";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The game data with the ground and its walls `k` times larger in x and z.
std::string WithLargerArena(const std::string& text, float k) {
    nlohmann::json root = nlohmann::json::parse(text);
    for (nlohmann::json& obj : root["scenes"][GameData::kSceneName]) {
        if (obj["name"] == "Ground") {
            obj["scale"][0] = obj["scale"][0].get<float>() * k;
            obj["scale"][2] = obj["scale"][2].get<float>() * k;
        }
        if (obj["name"] != "Walls") continue;
        for (nlohmann::json& wall : obj["children"]) {
            wall["position"][0] = wall["position"][0].get<float>() * k;
            wall["position"][2] = wall["position"][2].get<float>() * k;
            // Only a wall's long side spans the arena; its thickness stays.
            for (nlohmann::json& c : wall["components"])
                if (c.contains("size"))
                    for (int axis : {0, 2})
                        if (c["size"][axis].get<float>() > 1.0f)
                            c["size"][axis] = c["size"][axis].get<float>() * k;
        }
    }
    return root.dump();
}

// A game as the headless runner sets it up, with a settings file in a fresh folder that has the
// tutorial done (the tutorial stops time, and with it the fixed steps).
class Game {
  public:
    Game(const std::string& text, const GameOverrides& overrides, int workers) {
        char tmpl[] = "/tmp/coil-scene-bench-XXXXXX";
        if (char* d = mkdtemp(tmpl)) dir_ = d;
        engine_ = std::make_unique<Engine>();
        engine_->log = {};
        settings_ = std::make_unique<Settings>(dir_ / "settings.json");
        settings_->SetInt("tutorialCompleted", 1);
        engine_->settings = settings_.get();
        engine_->random().Seed(1);
        jobs::JobSystem::SetWorkerCount(workers);
        data_ = GameData::LoadFromText(*engine_, text, "game.json", overrides);
        engine_->LoadSceneNow(GameData::kSceneName);
        pilot_ = std::make_unique<Autopilot>(*engine_);

        dt_ = engine_->time().fixedDeltaTime;
        Frame();
        if (TapStart* start = engine_->FindObjectOfType<TapStart>()) start->Activate();
        const int warmUp = static_cast<int>(kWarmUpSeconds / dt_ + 0.5f);
        for (int i = 0; i < warmUp; ++i) {
            pilot_->BeforeFrame();
            Frame();
        }
    }
    ~Game() {
        engine_->DestroyAllNow();
        data_.reset();
        engine_.reset();
        jobs::JobSystem::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // One frame of one fixed step; returns its wall time in seconds.
    double Frame() {
        const long long before = engine_->time().fixedStepCount;
        const Clock::time_point start = Clock::now();
        engine_->Frame(dt_);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (engine_->time().fixedStepCount != before + 1) ++unevenFrames;
        return seconds;
    }
    Autopilot& pilot() { return *pilot_; }
    Engine& engine() { return *engine_; }

    int unevenFrames = 0;  // frames that ran other than one fixed step

  private:
    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<GameData> data_;
    std::unique_ptr<Autopilot> pilot_;
    float dt_ = 0.02f;
};

size_t PartCount(Engine& engine) {
    size_t n = 0;
    for (const Snake* s : Match::Of(engine).snakes.snakes()) n += s->gridElements.size();
    return n;
}

void RunScene(benchmark::State& state, const std::string& text, const GameOverrides& overrides) {
    const int workers = static_cast<int>(state.range(0));
    Game game(text, overrides, workers);
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(state.max_iterations));
    double snakes = 0, parts = 0;
    for (auto _ : state) {
        game.pilot().BeforeFrame();
        const double s = game.Frame();
        state.SetIterationTime(s);
        samples.push_back(s);
        snakes += static_cast<double>(Match::Of(game.engine()).snakes.size());
        parts += static_cast<double>(PartCount(game.engine()));
    }
    std::sort(samples.begin(), samples.end());
    auto quantile = [&](double q) {
        if (samples.empty()) return 0.0;
        const size_t i =
            std::min(samples.size() - 1, static_cast<size_t>(q * static_cast<double>(samples.size())));
        return samples[i] * 1e3;
    };
    const double steps = static_cast<double>(samples.size());
    state.counters["workers"] = jobs::JobSystem::WorkerCount();
    state.counters["p50_ms"] = quantile(0.50);
    state.counters["p99_ms"] = quantile(0.99);
    state.counters["max_ms"] = quantile(1.0);
    state.counters["snakes"] = steps > 0 ? snakes / steps : 0;
    state.counters["parts"] = steps > 0 ? parts / steps : 0;
    const Match& match = Match::Of(game.engine());
    state.counters["food"] = static_cast<double>(match.food.existing.size());
    state.counters["cells"] = static_cast<double>(match.grid.gridSize().x) * match.grid.gridSize().z;
    if (game.unevenFrames > 0) state.SkipWithError("a frame ran other than exactly one fixed step");
}

void BM_SceneDefault(benchmark::State& state) {
    RunScene(state, ReadGameJson(), {});
}

void BM_SceneStress(benchmark::State& state) {
    RunScene(state, WithLargerArena(ReadGameJson(), kStressScale), GameOverrides{1000, 10000});
}

void BM_SceneStressDefaultArena(benchmark::State& state) {
    RunScene(state, ReadGameJson(), GameOverrides{1000, 10000});
}

// Arg: worker count (0 = every core, 2 = the smallest target machine). Fixed iteration counts,
// so every run covers the same stretch of play after the warm-up.
BENCHMARK(BM_SceneDefault)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(2)
    ->Iterations(2500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneStress)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(2)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneStressDefaultArena)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(2)
    ->Iterations(250)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace coil
