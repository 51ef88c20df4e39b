// One full fixed step of the real game: the scene "GameScene" from assets/game.json, with the
// player started, driven frame by frame with exactly one fixed step per frame. Each iteration
// is a whole frame (fixed step, Update, delayed calls, tweens, LateUpdate, destruction), timed
// on its own, so the 99th percentile is reported next to the mean. The autopilot that steers the
// player (and taps retry after a death) runs outside the timed part.
//
// Counters: cpu_ms is the process CPU time per frame (worker threads included, so a pool that
// spins shows here and not in the wall time); per_part_ns is the frame's wall time over the
// snake parts on the field, the cost that has to stay flat as the field grows.
//
// Stress: the same data with 1000 bots and 10000 food. The default ground (86 x 86 units) gives
// a bot about 7 square units, less than its reach, so the stress scene runs on a ground, spawn box and
// walls scaled up by kStressScale (about the default's bots per area); the same counts in the
// default arena are measured as well, for the headless runs that use it.
//
// Scaled: N bots and 10 N food on a ground scaled by sqrt(N / 20), the stress scene's bots per
// area; 20 bots is the default ground. At 1000 bots this is the stress scene itself, so the
// 1000-bot point of the series is read from BM_SceneStress rather than set up a second time.
//
// Past the player's caps (--snakes 1000, --food 10000): the stress scene with 10000 more food,
// and 3000 bots with 30000 food at the stress scene's bots and food per area. The data loads
// within the caps and the bench sets the scene's counts afterwards, so the caps stay what the
// game allows. rss_mib is the process's resident memory at the end of the run: two scenes run
// in separate processes give the memory per body part from their difference.
//
// Retry: the stress scene reloaded as the end screen's retry does it; one iteration is the
// frame that reloads, between a few frames of play.
#include <benchmark/benchmark.h>
#include <time.h>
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

#include "bots/BotsManager.h"
#include "flow/TapStart.h"
#include "food/FoodManager.h"
#include "food/FoodRegistry.h"
#include "game/Autopilot.h"
#include "game/GameData.h"
#include "hud/RetryButton.h"
#include "match/Match.h"
#include "platform/core/Engine.h"
#include "platform/jobs/JobSystem.h"
#include "platform/settings/Settings.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

using Clock = std::chrono::steady_clock;

constexpr float kStressScale = 7.0f;  // sqrt(1000 / 20) ~ 7: the default's bots per square unit
constexpr float kWarmUpSeconds = 5.0f;
// The autopilot looks at the field every few frames (a tenth of a second); the stick holds in
// between. Each look walks every object of the scene, which at 1000 bots costs twice the frame.
constexpr int kPilotEvery = 5;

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
        // The bots' spawn box grows with the ground, or a thousand bots would start packed in it.
        if (obj["name"] == "BotSpawnArea") {
            if (obj.contains("position"))
                for (int axis : {0, 2}) obj["position"][axis] = obj["position"][axis].get<float>() * k;
            for (nlohmann::json& c : obj["components"])
                if (c.contains("size"))
                    for (int axis : {0, 2}) c["size"][axis] = c["size"][axis].get<float>() * k;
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

// Scene counts set after the data is loaded, past the limits the data and the command line keep.
struct Crowd {
    int bots = 0;
    int food = 0;
};
void SetCrowd(const GameData& data, const Crowd& crowd) {
    for (GameObject* proto : data.scenePrototypes()) {
        std::vector<BotsManager*> bots;
        proto->GetComponentsInChildren(bots, true);
        for (BotsManager* b : bots) b->neededBotsCount = crowd.bots;
        std::vector<FoodManager*> foods;
        proto->GetComponentsInChildren(foods, true);
        for (FoodManager* f : foods) f->neededFoodCount = crowd.food;
    }
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// All threads of the process, so the job workers count.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A game as the headless runner sets it up, with a settings file in a fresh folder that has the
// tutorial done (the tutorial stops time, and with it the fixed steps).
class Game {
  public:
    Game(const std::string& text, const GameOverrides& overrides, int workers, const Crowd* crowd = nullptr) {
        engine_ = std::make_unique<Engine>();
        engine_->log = {};
        settings_ = std::make_unique<Settings>(dir_ / "settings.json");
        settings_->SetInt("tutorialCompleted", 1);
        engine_->settings = settings_.get();
        engine_->random().Seed(1);
        jobs::JobSystem::SetWorkerCount(workers);
        data_ = GameData::LoadFromText(*engine_, text, "game.json", overrides);
        if (crowd != nullptr) SetCrowd(*data_, *crowd);
        engine_->LoadSceneNow(GameData::kSceneName);
        pilot_ = std::make_unique<Autopilot>(*engine_);

        dt_ = engine_->time().fixedDeltaTime;
        Start();
        const int warmUp = static_cast<int>(kWarmUpSeconds / dt_ + 0.5f);
        for (int i = 0; i < warmUp; ++i) {
            Steer();
            Frame();
        }
    }
    ~Game() {
        engine_->DestroyAllNow();
        data_.reset();
        engine_.reset();
        jobs::JobSystem::Reset();
    }

    struct Cost {
        double wall = 0, cpu = 0;  // seconds
    };
    // One frame of one fixed step.
    Cost Frame() {
        const long long before = engine_->time().fixedStepCount;
        const double cpuStart = ProcessCpuSeconds();
        const Clock::time_point start = Clock::now();
        engine_->Frame(dt_);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = ProcessCpuSeconds() - cpuStart;
        if (engine_->time().fixedStepCount != before + 1) ++unevenFrames;
        return {wall, cpu};
    }
    // The first frame of a loaded scene, then the start screen's tap.
    void Start() {
        Frame();
        if (TapStart* start = engine_->FindObjectOfType<TapStart>()) start->Activate();
    }
    // Outside the timed frame.
    void Steer() {
        if (frames_++ % kPilotEvery == 0) pilot_->BeforeFrame();
    }
    Engine& engine() { return *engine_; }

    int unevenFrames = 0;  // frames that ran other than one fixed step

  private:
    test::TempFolder dir_{"coil-scene-bench"};
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<GameData> data_;
    std::unique_ptr<Autopilot> pilot_;
    float dt_ = 0.02f;
    long frames_ = 0;
};

// What is on the field. The one place that reads the match's shared state: the snakes are
// counted every frame, and a walk over the scene's objects for them would cost more than the
// frame itself at 1000 bots.
struct Field {
    size_t snakes = 0, parts = 0;
    double cells = 0;
};
Field LookAtField(Engine& engine) {
    const Match& match = Match::Of(engine);
    Field f;
    f.snakes = SnakeRegistry::Of(engine).size();
    for (const Snake* s : SnakeRegistry::Of(engine).snakes()) f.parts += s->gridElements.size();
    f.cells = static_cast<double>(match.grid.gridSize().x) * match.grid.gridSize().z;
    return f;
}

size_t FoodOnField(Engine& engine) {
    return FoodRegistry::Of(engine).existing.size();
}

void RunScene(benchmark::State& state, const std::string& text, const GameOverrides& overrides, int workers,
              const Crowd* crowd = nullptr) {
    Game game(text, overrides, workers, crowd);
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(state.max_iterations));
    double wall = 0, cpu = 0, snakes = 0, parts = 0;
    for (auto _ : state) {
        game.Steer();
        const Game::Cost c = game.Frame();
        state.SetIterationTime(c.wall);
        samples.push_back(c.wall);
        wall += c.wall;
        cpu += c.cpu;
        const Field f = LookAtField(game.engine());
        snakes += static_cast<double>(f.snakes);
        parts += static_cast<double>(f.parts);
    }
    std::sort(samples.begin(), samples.end());
    auto quantile = [&](double q) {
        if (samples.empty()) return 0.0;
        const size_t i =
            std::min(samples.size() - 1, static_cast<size_t>(q * static_cast<double>(samples.size())));
        return samples[i] * 1e3;
    };
    const double steps = static_cast<double>(samples.size());
    const Field end = LookAtField(game.engine());
    state.counters["workers"] = jobs::JobSystem::WorkerCount();
    state.counters["p50_ms"] = quantile(0.50);
    state.counters["p99_ms"] = quantile(0.99);
    state.counters["max_ms"] = quantile(1.0);
    state.counters["cpu_ms"] = steps > 0 ? cpu / steps * 1e3 : 0;
    state.counters["snakes"] = steps > 0 ? snakes / steps : 0;
    state.counters["parts"] = steps > 0 ? parts / steps : 0;
    state.counters["per_part_ns"] = parts > 0 ? wall / parts * 1e9 : 0;
    state.counters["food"] = static_cast<double>(FoodOnField(game.engine()));
    state.counters["cells"] = end.cells;
    state.counters["rss_mib"] = ResidentMiB();
    if (game.unevenFrames > 0) state.SkipWithError("a frame ran other than exactly one fixed step");
}

void BM_SceneDefault(benchmark::State& state) {
    RunScene(state, ReadGameJson(), {}, static_cast<int>(state.range(0)));
}

void BM_SceneStress(benchmark::State& state) {
    RunScene(state, WithLargerArena(ReadGameJson(), kStressScale), GameOverrides{1000, 10000},
             static_cast<int>(state.range(0)));
}

void BM_SceneStressDefaultArena(benchmark::State& state) {
    RunScene(state, ReadGameJson(), GameOverrides{1000, 10000}, static_cast<int>(state.range(0)));
}

void BM_SceneScaled(benchmark::State& state) {
    const int bots = static_cast<int>(state.range(0));
    const float scale = std::sqrt(static_cast<float>(bots) / 20.0f);
    RunScene(state, WithLargerArena(ReadGameJson(), scale), GameOverrides{bots, 10 * bots},
             static_cast<int>(state.range(1)));
}

// The stress scene's ground for `bots`: the same bots per square unit.
float CrowdScale(int bots) {
    return kStressScale * std::sqrt(static_cast<float>(bots) / 1000.0f);
}

void BM_SceneStressFood(benchmark::State& state) {
    const Crowd crowd{1000, static_cast<int>(state.range(0))};
    RunScene(state, WithLargerArena(ReadGameJson(), kStressScale), {}, static_cast<int>(state.range(1)),
             &crowd);
}

void BM_SceneStress3000(benchmark::State& state) {
    const Crowd crowd{3000, 30000};
    RunScene(state, WithLargerArena(ReadGameJson(), CrowdScale(crowd.bots)), {},
             static_cast<int>(state.range(0)), &crowd);
}

void BM_SceneRetry(benchmark::State& state) {
    Game game(WithLargerArena(ReadGameJson(), kStressScale), GameOverrides{1000, 10000},
              static_cast<int>(state.range(0)));
    constexpr int kPlayBetween = 25;
    for (auto _ : state) {
        game.engine().LoadScene(RetryButton::kSceneName);
        state.SetIterationTime(game.Frame().wall);
        game.Start();
        for (int i = 0; i < kPlayBetween; ++i) {
            game.Steer();
            game.Frame();
        }
    }
    state.counters["snakes"] = static_cast<double>(LookAtField(game.engine()).snakes);
}

// Arg: worker count (1 = inline, 2 = the smallest target machine, 0 = every core the process may
// use). Fixed iteration counts, so every run covers the same stretch of play after the warm-up.
BENCHMARK(BM_SceneDefault)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Iterations(2500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneStress)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(2)
    ->Arg(1)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneStressFood)
    ->ArgNames({"food", "workers"})
    ->Args({20000, 2})
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneStress3000)
    ->ArgName("workers")
    ->Arg(2)
    ->Arg(1)
    ->Iterations(150)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneRetry)
    ->ArgName("workers")
    ->Arg(2)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneStressDefaultArena)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(2)
    ->Iterations(250)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneScaled)
    ->ArgNames({"bots", "workers"})
    ->Args({20, 2})
    ->Args({100, 2})
    ->Args({300, 2})
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace coil
