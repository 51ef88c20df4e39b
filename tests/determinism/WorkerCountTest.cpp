// The same seed plays the same game whatever the number of worker threads: the scene from
// assets/game.json runs in-process once per worker count, and every snake part, score and food
// item must come out bit for bit the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bots/Bot.h"
#include "flow/TapStart.h"
#include "food/Food.h"
#include "food/FoodManager.h"
#include "food/FoodRegistry.h"
#include "game/GameData.h"
#include "hud/LeaderBoard.h"
#include "platform/core/Engine.h"
#include "platform/jobs/JobSystem.h"
#include "platform/settings/Settings.h"
#include "services/AnalyticsStarter.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

struct Outcome {
    std::vector<uint32_t> parts;  // bit patterns of every snake part's position, in leaderboard order
    std::vector<int32_t> scores;
    std::vector<uint32_t> food;  // bit patterns of every food position, in registration order
    long long fixedSteps = 0;
};

void Append(std::vector<uint32_t>& out, const Vec3& p) {
    for (int k = 0; k < 3; ++k) out.push_back(std::bit_cast<uint32_t>(p[k]));
}

Outcome Snapshot(Engine& engine, long long fixedSteps) {
    Outcome o;
    o.fixedSteps = fixedSteps;
    for (const Snake* s : SnakeRegistry::Of(engine).snakes()) {
        o.scores.push_back(s->score);
        for (const auto& e : s->gridElements)
            if (e) Append(o.parts, e->transform()->position());
    }
    for (const auto& f : FoodRegistry::Of(engine).existing)
        if (f) Append(o.food, f->transform()->position());
    return o;
}

// One headless game: the player started (and left to run straight on), the tutorial already
// done (it stops time), `seconds` of fixed steps.
Outcome Play(int workers, uint64_t seed, float seconds, const GameOverrides& overrides = {},
             Outcome* atStart = nullptr) {
    const test::TempFolder dir("coil-determinism");
    // Process-wide state a previous game leaves behind.
    AnalyticsStarter::ResetForTests();
    jobs::JobSystem::SetWorkerCount(workers);

    Outcome result;
    {
        Engine engine;
        engine.log = {};
        Settings settings(dir / "settings.json");
        settings.SetInt("tutorialCompleted", 1);
        engine.settings = &settings;
        engine.random().Seed(seed);
        std::unique_ptr<GameData> data =
            GameData::Load(engine, std::filesystem::path(COIL_ASSET_DIR) / "game.json", overrides);
        engine.LoadSceneNow(GameData::kSceneName);
        const float dt = engine.time().fixedDeltaTime;
        engine.Frame(dt);
        if (TapStart* start = engine.FindObjectOfType<TapStart>()) start->Activate();
        engine.Frame(dt);
        if (atStart != nullptr) *atStart = Snapshot(engine, engine.time().fixedStepCount);
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
        result = Snapshot(engine, engine.time().fixedStepCount);
        engine.DestroyAllNow();
        data.reset();
    }
    jobs::JobSystem::Reset();
    return result;
}

void ExpectSame(const Outcome& want, const Outcome& got) {
    EXPECT_EQ(got.fixedSteps, want.fixedSteps);
    EXPECT_EQ(got.scores, want.scores);
    ASSERT_EQ(got.parts.size(), want.parts.size());
    EXPECT_TRUE(got.parts == want.parts) << "snake parts differ";
    ASSERT_EQ(got.food.size(), want.food.size());
    EXPECT_TRUE(got.food == want.food) << "food positions differ";
}

struct Case {
    const char* name;
    GameOverrides overrides;
    float seconds;
};

// The default scene searches food by brute force; 100 bots over 3000 food take the bucketed
// search; 700 bots also split it over the workers in runs of heads, and have their snakes'
// steps planned ahead on the workers.
const Case kCases[] = {
    {"default scene", {}, 6.0f},
    {"100 bots, 3000 food", {100, 3000}, 2.0f},
    {"700 bots, 7000 food", {700, 7000}, 0.4f},
};

TEST(WorkerCountTest, SameSeedSameGameWhateverTheWorkerCount) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Outcome start;
        const Outcome inline1 = Play(1, 7, c.seconds, c.overrides, &start);
        // The run has to have played: every snake moved and something was eaten or died.
        ASSERT_FALSE(inline1.parts.empty());
        EXPECT_NE(inline1.parts, start.parts);
        EXPECT_TRUE(inline1.scores != start.scores || inline1.food != start.food);
        EXPECT_EQ(inline1.fixedSteps - start.fixedSteps, static_cast<long long>(c.seconds / 0.02f + 0.5f));
        for (int workers : {2, 0, 1}) {
            SCOPED_TRACE(::testing::Message() << "workers " << workers);
            ExpectSame(inline1, Play(workers, 7, c.seconds, c.overrides));
        }
    }
}

TEST(WorkerCountTest, AnotherSeedPlaysAnotherGame) {
    // Guards the check above against comparing games that ignore the seed.
    EXPECT_NE(Play(2, 7, 1.0f).parts, Play(2, 8, 1.0f).parts);
}

}  // namespace
}  // namespace coil
