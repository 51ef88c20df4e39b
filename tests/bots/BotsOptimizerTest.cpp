#include <string>
#include <vector>

#include "BotFixture.h"
#include "bots/LiveBots.h"
#include "food/FoodRegistry.h"
#include "match/Match.h"
#include "platform/jobs/JobSystem.h"
#include "platform/jobs/NativeArray.h"

namespace coil {
namespace {

const Vec3 kUntouchedTarget{7.25f, 0.0f, 7.25f};  // on none of the food spots used below

class OptimizerTest : public BotWorld {
  protected:
    ~OptimizerTest() override { jobs::JobSystem::Reset(); }

    BotsOptimizer& Optimizer() {
        if (!optimizer_) optimizer_ = engine.CreateGameObject("BotsOptimizer")->AddComponent<BotsOptimizer>();
        return *optimizer_;
    }
    void Step() {
        Optimizer().FixedUpdate();
        Optimizer().LateUpdate();
    }
    // Bots that never avoid (radius 0 searches no cell), each with its target preset.
    Bot* FoodBot(const Vec3& pos) {
        Bot* b = StartedBot(calmBot, snakeTpl, pos);
        b->snakeInstance->targetPoint = kUntouchedTarget;
        return b;
    }
    static Vec3 Target(Bot* b) { return b->snakeInstance->targetPoint; }
    // A fresh field: the items registered by hand leave the registries only with a food manager.
    void Reset() {
        engine.DestroyAllNow();
        FoodRegistry::Of(engine).Clear();
        Match::Of(engine).grid.SetUp(Vec3(5.0f));
    }

    const Template& snakeTpl = SnakeTemplate();
    const Template& calmBot = BotTemplate(0.0f);

  private:
    Ref<BotsOptimizer> optimizer_;
};

TEST_F(OptimizerTest, NoFoodGivesTheOrigin) {
    Bot* b = FoodBot({5.5f, 0, 5.5f});
    Step();
    EXPECT_EQ(Target(b), Vec3(0.0f));
}

TEST_F(OptimizerTest, NoBotsWritesNothing) {
    AddFood({1, 0, 1}, true);
    Step();
    EXPECT_TRUE(Optimizer().hasStepped());
    EXPECT_EQ(Optimizer().foodPositions.size(), 1u);
    EXPECT_EQ(Optimizer().headPositions.size(), 0u);
    EXPECT_EQ(Optimizer().results.size(), 0u);
    EXPECT_TRUE(Optimizer().avoiding.empty());
}

TEST_F(OptimizerTest, NearestFoodInStaticThenDynamicOrder) {
    struct Item {
        Vec3 pos;
        bool isStatic;
    };
    struct Case {
        const char* name;
        std::vector<Item> food;  // registered in this order
        Vec3 expected;
    };
    // The head is at (0.5, 0, 0.5); every pair below is equally near.
    const std::vector<Case> cases = {
        {"static before an earlier dynamic",
         {{{2.5f, 0, 0.5f}, false}, {{-1.5f, 0, 0.5f}, true}},
         {-1.5f, 0, 0.5f}},
        {"earlier of two statics", {{{0.5f, 0, 2.5f}, true}, {{0.5f, 0, -1.5f}, true}}, {0.5f, 0, 2.5f}},
        {"earlier of two dynamics", {{{0.5f, 0, -1.5f}, false}, {{0.5f, 0, 2.5f}, false}}, {0.5f, 0, -1.5f}},
        {"nearer dynamic beats static", {{{3.5f, 0, 0.5f}, true}, {{1.5f, 0, 0.5f}, false}}, {1.5f, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Item& it : c.food) AddFood(it.pos, it.isStatic);
        Bot* b = FoodBot({0.5f, 0, 0.5f});
        Step();
        EXPECT_EQ(Target(b), c.expected);
        Reset();
    }
}

TEST_F(OptimizerTest, StaticItemsCountAtTheirStoredSpotDynamicOnesWhereTheyAre) {
    Food& still = AddFood({4.5f, 0, 0.5f}, true);
    Food& moving = AddFood({9.5f, 0, 0.5f}, false);
    Bot* b = FoodBot({0.5f, 0, 0.5f});
    still.transform()->SetPosition({1.5f, 0, 0.5f});  // not what the registry holds
    Step();
    EXPECT_EQ(Target(b), Vec3(4.5f, 0, 0.5f));
    moving.transform()->SetPosition({0.5f, 0, 2.5f});
    Step();
    EXPECT_EQ(Target(b), Vec3(0.5f, 0, 2.5f));
}

TEST_F(OptimizerTest, AvoidingBotKeepsItsAvoidanceTarget) {
    AddFood({0.5f, 0, 10.5f}, true);
    Bot* avoider = StartedBot(BotTemplate(1.0f), snakeTpl, {0.5f, 0, 0.5f});
    EnemyPart({1.5f, 0, 0.5f});
    Bot* eater = FoodBot({-10.5f, 0, 0.5f});
    Step();
    EXPECT_EQ(Optimizer().avoiding, (std::vector<bool>{true, false}));
    EXPECT_NEAR(Target(avoider).x, -0.5f, 1e-5f);
    EXPECT_NEAR(Target(avoider).z, 0.5f, 1e-5f);
    EXPECT_EQ(Target(eater), Vec3(0.5f, 0, 10.5f));
}

TEST_F(OptimizerTest, LatePassBeforeAnyFixedStepChangesNothing) {
    AddFood({1, 0, 1}, true);
    Bot* b = FoodBot({5.5f, 0, 5.5f});
    Optimizer().LateUpdate();
    EXPECT_FALSE(Optimizer().hasStepped());
    EXPECT_EQ(Target(b), kUntouchedTarget);
}

TEST_F(OptimizerTest, LatePassOnlyTouchesTheBotsOfTheLastStep) {
    // Each bot has its own nearest food, so a result handed to the wrong bot shows.
    const std::vector<Vec3> spots = {{-10.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {10.5f, 0, 0.5f}, {0.5f, 0, 10.5f}};
    for (const Vec3& s : spots) AddFood(s + Vec3(0, 0, 1), true);
    Bot* b0 = FoodBot(spots[0]);
    Bot* b1 = FoodBot(spots[1]);
    Bot* b2 = FoodBot(spots[2]);
    Optimizer().FixedUpdate();
    Bot* late = FoodBot(spots[3]);  // listed after the step
    Optimizer().LateUpdate();
    EXPECT_EQ(Target(b0), spots[0] + Vec3(0, 0, 1));
    EXPECT_EQ(Target(b1), spots[1] + Vec3(0, 0, 1));
    EXPECT_EQ(Target(b2), spots[2] + Vec3(0, 0, 1));
    EXPECT_EQ(Target(late), kUntouchedTarget);

    // The last bot leaves: the pass is shorter, and the late bot now at its index is not its owner.
    for (Bot* b : {b0, b1, b2}) b->snakeInstance->targetPoint = kUntouchedTarget;
    b2->gameObject()->SetActive(false);
    Optimizer().LateUpdate();
    EXPECT_EQ(Target(b0), spots[0] + Vec3(0, 0, 1));
    EXPECT_EQ(Target(b1), spots[1] + Vec3(0, 0, 1));
    EXPECT_EQ(Target(b2), kUntouchedTarget);
    EXPECT_EQ(Target(late), kUntouchedTarget);

    // The first leaves: everyone behind it has moved up and keeps its target.
    b1->snakeInstance->targetPoint = kUntouchedTarget;
    b0->gameObject()->SetActive(false);
    Optimizer().LateUpdate();
    EXPECT_EQ(Target(b1), kUntouchedTarget);

    // The next step covers the list as it is.
    Step();
    EXPECT_EQ(Target(b1), spots[1] + Vec3(0, 0, 1));
    EXPECT_EQ(Target(late), spots[3] + Vec3(0, 0, 1));
}

TEST_F(OptimizerTest, BotWithoutSnakeHoldsAPlaceholderUntilItStarts) {
    AddFood({-9.5f, 0, 0.5f}, true);
    AddFood({0.5f, 0, 9.5f}, true);
    AddFood({9.5f, 0, 0.5f}, true);
    Bot* first = FoodBot({-10.5f, 0, 0.5f});
    Bot* last = FoodBot({10.5f, 0, 0.5f});
    Bot* pending = NewBot(calmBot, snakeTpl, {0.5f, 0, 10.5f});  // as if created inside a fixed step
    // Between two bots with snakes, so a shifted index would show.
    last->gameObject()->SetActive(false);
    last->gameObject()->SetActive(true);
    ASSERT_EQ(LiveBots::Of(engine).Bots, (std::vector<Bot*>{first, pending, last}));
    ASSERT_FALSE(pending->HasSnake());

    Step();
    EXPECT_EQ(Optimizer().headPositions[1], Vec3(0.0f));
    EXPECT_EQ(Optimizer().avoiding, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Target(first), Vec3(-9.5f, 0, 0.5f));
    EXPECT_EQ(Target(last), Vec3(9.5f, 0, 0.5f));

    engine.RunPendingStarts();
    ASSERT_TRUE(pending->HasSnake());
    Step();
    EXPECT_EQ(Target(pending), Vec3(0.5f, 0, 9.5f));
}

TEST_F(OptimizerTest, ArraysLiveForOneStepAndGoWithTheComponent) {
    const size_t before = jobs::LiveNativeAllocations();
    // Enough pairs for the bucketed search, whose arrays count too.
    for (int i = 0; i < 2500; ++i)
        AddFood({static_cast<float>(i % 50) - 20.0f, 0, static_cast<float>(i / 50) - 20.0f}, i % 3 == 0);
    std::vector<Bot*> bots;
    for (int i = 0; i < 100; ++i)
        bots.push_back(
            FoodBot({static_cast<float>(i % 10) * 4 - 18.3f, 0, static_cast<float>(i / 10) * 4 - 18.7f}));
    ASSERT_GT(int64_t{2500} * 100, kBucketedSearchMinPairs);

    Optimizer().FixedUpdate();
    const size_t live = jobs::LiveNativeAllocations();
    EXPECT_EQ(live, before + 6);
    Optimizer().FixedUpdate();
    Optimizer().LateUpdate();
    EXPECT_EQ(jobs::LiveNativeAllocations(), live);
    for (Bot* b : bots) {
        const Vec3 h = b->snakeHead->position();
        // Integer food lattice: the nearest item is the rounded head position.
        EXPECT_EQ(Target(b), Vec3(std::round(h.x), 0, std::round(h.z)));
    }

    Optimizer().FixedUpdate();  // a job may still run when the component goes
    engine.Destroy(Optimizer().gameObject());
    engine.FlushDestroyed();
    EXPECT_EQ(jobs::LiveNativeAllocations(), before);
}

TEST_F(OptimizerTest, FramesDriveTheSearchOnAnyNumberOfWorkers) {
    for (int i = 0; i < 400; ++i)
        AddFood({static_cast<float>(i % 20) * 2 - 19.0f, 0, static_cast<float>(i / 20) * 2 - 19.0f},
                i % 2 == 0);
    std::vector<Bot*> bots;
    for (int i = 0; i < 64; ++i)
        bots.push_back(
            FoodBot({static_cast<float>(i % 8) * 5 - 17.6f, 0, static_cast<float>(i / 8) * 5 - 17.2f}));
    Optimizer();
    std::vector<Vec3> first;
    for (int workers : {1, 2, 0}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        jobs::JobSystem::SetWorkerCount(workers);
        for (Bot* b : bots) b->snakeInstance->targetPoint = kUntouchedTarget;
        engine.Frame(0.025f);  // one fixed step, then the late pass
        std::vector<Vec3> targets;
        for (Bot* b : bots) targets.push_back(Target(b));
        for (const Vec3& t : targets) EXPECT_NE(t, kUntouchedTarget);
        if (first.empty()) first = targets;
        EXPECT_EQ(targets, first);
    }
}

}  // namespace
}  // namespace coil
