/*
 * Checks the food field: FoodManager stocks the ground when it starts, moves eaten stock items to
 * new places, and destroys eaten items that were registered at run time. The same items are listed
 * in several places, namely the FoodRegistry collections and the match grid, so the tests keep
 * asking whether these still agree. Places come from the engine's shared random, which tests copy
 * beforehand to repeat the draws. The manager acts on the next step, so a test may still change
 * its fields or subscribe before that.
 */
#include <gtest/gtest.h>

#include "food/FoodRegistry.h"
#include "match/Match.h"
#include "support/Arena.h"
#include "support/SnakeWorld.h"

namespace coil {
namespace {

using test::SnakeWorld;

// A ground whose bounds are x in [-2, 8], y in [-1, 0], z in [-5, 1], and a food field on it
// stocking "Pellet" (static) and "Crumb" (dynamic) items.
class FoodFieldTest : public ::testing::Test {
  protected:
    // The ground's centre (3, -0.5, -2) and size (10, 1, 6) give the bounds above, for example 3 -
    // 5 = -2 to 3 + 5 = 8 in x. Its top is at y = 0, where items are placed. Pellet comes first in
    // foods, so template index 0 means a static item.
    FoodManager* MakeManager(int count) {
        GameObject* ground = w.engine.CreateGameObject("Ground");
        ground->transform().SetPosition({3, -0.5f, -2});
        Collider* groundCollider = ground->AddComponent<Collider>();
        groundCollider->sphere = false;
        groundCollider->size = {10, 1, 6};
        FoodManager* m = w.engine.CreateGameObject("FoodField")->AddComponent<FoodManager>();
        m->neededFoodCount = count;
        m->groundCollider = groundCollider;
        m->foods = {&w.Tpl("Pellet"), &w.Tpl("Crumb")};
        m->appearScale = 1.5f;
        m->tweenDuration = 0.1f;
        m->appearEase = Ease::Linear;
        return m;
    }
    // The height is compared exactly because items lie on the top face of the ground, while x and
    // z may fall on the edges.
    static bool OnGround(const Vec3& p) {
        return p.y == 0.0f && p.x >= -2.0f && p.x <= 8.0f && p.z >= -5.0f && p.z <= 1.0f;
    }
    Collider* HeadCollider(Snake& s) { return s.head->gameObject()->GetComponent<Collider>(); }

    SnakeWorld w;
};

// Repeats the manager's draws to pin their number and order: x, z, then the template for each
// item. An added or swapped draw would shift all the later ones.
TEST_F(FoodFieldTest, StartStocksTheGroundFromTheSharedRandomInOrder) {
    int stocked = 0;
    FoodRegistry::Of(w.engine).stocked.Subscribe([&] { ++stocked; });
    MakeManager(40);
    // This must be a copy, taken before the step. Drawing from the shared random itself would
    // change the very numbers the manager is about to get.
    Random replay = w.engine.random();  // the draws the manager is about to make
    w.Step();
    EXPECT_EQ(stocked, 1);
    const auto& foods = FoodRegistry::Of(w.engine).existing;
    ASSERT_EQ(foods.size(), 40u);
    size_t statics = 0;
    for (const auto& f : foods) {
        const float x = replay.Range(-2.0f, 8.0f);
        const float z = replay.Range(-5.0f, 1.0f);
        // The upper end is left out for whole numbers, so this gives 0 or 1, matching the two
        // templates.
        const int k = replay.Range(0, 2);
        const Vec3 p = f->transform()->position();
        EXPECT_EQ(p, Vec3(x, 0.0f, z));
        EXPECT_TRUE(OnGround(p));
        EXPECT_EQ(f->Static, k == 0) << "template index drawn third";
        EXPECT_EQ(f->eaten.SubscriberCount(), 2u);
        statics += f->Static ? 1 : 0;
    }
    EXPECT_EQ(FoodRegistry::Of(w.engine).staticPositions.size(), statics);
    EXPECT_EQ(FoodRegistry::Of(w.engine).dynamicTransforms.size(), 40u - statics);
    EXPECT_EQ(FoodRegistry::Of(w.engine).gridElements.size(), 40u);
    EXPECT_EQ(Match::Of(w.engine).grid.FiledCount(), 40u);
    EXPECT_EQ(w.CheckFoodRegistries(), "");
    // Static positions are listed in registration order.
    size_t i = 0;
    for (const auto& f : foods)
        if (f->Static) EXPECT_EQ(FoodRegistry::Of(w.engine).staticPositions[i++].item.get(), f.get());
}

// Whoever waits for stocked must hear it even when there is nothing to stock. With a count of 0
// the empty template list is no error, so nothing is logged.
TEST_F(FoodFieldTest, NoStockStillRaisesStocked) {
    int stocked = 0;
    FoodRegistry::Of(w.engine).stocked.Subscribe([&] { ++stocked; });
    MakeManager(0)->foods.clear();
    w.Step();
    EXPECT_EQ(stocked, 1);
    EXPECT_TRUE(FoodRegistry::Of(w.engine).existing.empty());
    EXPECT_TRUE(w.logLines.empty());
}

// Here items are wanted but there is nothing to make them from. The manager must say so in the log
// and leave the registry empty.
TEST_F(FoodFieldTest, MissingTemplatesAreReportedNotCrashedOn) {
    MakeManager(5)->foods.clear();
    w.Step();
    EXPECT_TRUE(FoodRegistry::Of(w.engine).existing.empty());
    ASSERT_FALSE(w.logLines.empty());
    EXPECT_NE(w.logLines.back().find("foods must list"), std::string::npos);
}

TEST_F(FoodFieldTest, StockItemsSwellOnceWhenTheyAppear) {
    MakeManager(3);
    w.Step();
    Transform& t = *FoodRegistry::Of(w.engine).existing[0]->transform();
    w.Step(4);  // 0.1 s of pulse: the peak
    EXPECT_NEAR(t.localScale().x, 1.5f, 1e-3f);
    // The way back takes another 0.1 s. Six steps are 0.15 s, so the pulse is over and the scale
    // must be exactly 1 again.
    w.Step(6);
    EXPECT_EQ(t.localScale(), Vec3(1.0f));
}

// An eaten stock item isn't destroyed but moved, and its place is kept in the transform, the
// static positions and the grid element. All of them must show the new spot.
TEST_F(FoodFieldTest, EatenStockItemMovesAwayAfterItsParticles) {
    MakeManager(10);
    // Placed off the ground, the snake can't touch any stock by accident, so the contact below is
    // the only one.
    Snake* s = w.SpawnSnake({20, 0, 20});
    w.RunFor(0.5f);  // stock pulses done, teeth started
    Food* item = nullptr;
    for (const auto& f : FoodRegistry::Of(w.engine).existing)
        if (f->Static) item = f.get();
    ASSERT_NE(item, nullptr);
    const Vec3 old = item->transform()->position();
    const int32_t score = s->score;
    // Copied as late as possible, since anything that draws in between would put the replay out of
    // step. A move takes just x and z: the item keeps its kind, so no template is drawn.
    Random replay = w.engine.random();
    const size_t statics = FoodRegistry::Of(w.engine).staticPositions.size();
    const size_t dynamics = FoodRegistry::Of(w.engine).dynamicTransforms.size();
    std::vector<Vec3> puffsSeenByLaterHandler;
    // Subscribed after the manager's own handlers and so run after them. By then the particles
    // must exist, at the old position and 0.1 above it.
    item->eaten.Subscribe([&](Food&) {
        for (GameObject* g : w.engine.roots())
            if (g->name == "Puff") puffsSeenByLaterHandler.push_back(g->transform().position());
    });

    item->OnTriggerEnter(*HeadCollider(*s));

    EXPECT_EQ(s->score, score + item->nutrition);
    ASSERT_EQ(w.CountRoots("Puff"), 1u);
    ASSERT_EQ(puffsSeenByLaterHandler.size(), 1u);
    EXPECT_EQ(puffsSeenByLaterHandler[0], old + Vec3(0, 0.1f, 0)) << "particles first, at the old spot";
    const float x = replay.Range(-2.0f, 8.0f);
    const float z = replay.Range(-5.0f, 1.0f);
    const Vec3 moved(x, 0.0f, z);
    EXPECT_EQ(item->transform()->position(), moved);
    EXPECT_EQ(*FoodRegistry::Of(w.engine).staticPositions.Find(item), moved);
    EXPECT_EQ(item->gameObject()->GetComponent<GridElement>()->worldPosition, moved);
    EXPECT_EQ(FoodRegistry::Of(w.engine).existing.size(), 10u);
    EXPECT_EQ(FoodRegistry::Of(w.engine).staticPositions.size(), statics);
    EXPECT_EQ(FoodRegistry::Of(w.engine).dynamicTransforms.size(), dynamics);
    EXPECT_EQ(Match::Of(w.engine).grid.CheckInvariant(), "");
    // Not pulsed again.
    for (int i = 0; i < 15; ++i) {
        w.Step();
        EXPECT_EQ(item->transform()->localScale(), Vec3(1.0f));
    }
}

struct RunTimeCase {
    const char* tpl;
    bool isStatic;
};

class RunTimeFoodTest : public FoodFieldTest, public ::testing::WithParamInterface<RunTimeCase> {};

// Food registered at run time, such as Meat, leaves the registries and the grid at once when
// eaten, but the object itself lives until the next step. Run for a dynamic and a static kind,
// since these are kept in different collections.
TEST_P(RunTimeFoodTest, EatenRunTimeItemLeavesEveryRegistryAndIsDestroyed) {
    MakeManager(5);
    Snake* s = w.SpawnSnake({20, 0, 20});
    w.Step();
    Food* item = w.SpawnFood(GetParam().tpl, {1.5f, 0, -1.5f});
    FoodManager::RegisterSpawnedFood(*item);
    EXPECT_EQ(FoodRegistry::Of(w.engine).staticPositions.Contains(item), GetParam().isStatic);
    if (GetParam().isStatic)
        EXPECT_EQ(*FoodRegistry::Of(w.engine).staticPositions.Find(item), Vec3(1.5f, 0, -1.5f));
    EXPECT_EQ(FoodRegistry::Of(w.engine).existing.size(), 6u);
    const GridElement* e = item->gameObject()->GetComponent<GridElement>();
    EXPECT_TRUE(w.GridHolds(e));
    EXPECT_EQ(w.CheckFoodRegistries(), "");

    // The Ref can be asked whether the item still exists. The plain pointers item and e must not
    // be used after the step that destroys it.
    Ref<Food> ref = item;
    item->OnTriggerEnter(*HeadCollider(*s));
    EXPECT_EQ(w.CountRoots("Puff"), 1u);
    EXPECT_EQ(FoodRegistry::Of(w.engine).existing.size(), 5u);
    EXPECT_FALSE(FoodRegistry::Of(w.engine).staticPositions.Contains(item));
    for (const auto& t : FoodRegistry::Of(w.engine).dynamicTransforms) EXPECT_NE(t.get(), item->transform());
    for (const auto& g : FoodRegistry::Of(w.engine).gridElements) EXPECT_NE(g.get(), e);
    EXPECT_FALSE(w.GridHolds(e));
    EXPECT_EQ(w.CheckFoodRegistries(), "");

    // A second contact before the destruction takes effect changes nothing more.
    item->OnTriggerEnter(*HeadCollider(*s));
    EXPECT_EQ(FoodRegistry::Of(w.engine).existing.size(), 5u);
    EXPECT_EQ(w.CheckFoodRegistries(), "");
    EXPECT_EQ(Match::Of(w.engine).grid.CheckInvariant(), "");
    w.Step();
    EXPECT_FALSE(ref);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunTimeFoodTest,
                         ::testing::Values(RunTimeCase{"Meat", false}, RunTimeCase{"Pellet", true}),
                         [](const auto& info) { return std::string(info.param.tpl); });

// When the manager goes, its lists and the grid are emptied, including the extra item it didn't
// stock itself. The food objects stay alive.
TEST_F(FoodFieldTest, DestroyedManagerEmptiesRegistriesAndGridButKeepsItems) {
    int stocked = 0;
    FoodRegistry::Of(w.engine).stocked.Subscribe([&] { ++stocked; });
    FoodManager* m = MakeManager(30);
    w.Step();
    Food* extra = w.SpawnFood("Meat", {0, 0, 0});
    FoodManager::RegisterSpawnedFood(*extra);
    Ref<Food> kept = FoodRegistry::Of(w.engine).existing[3].get();
    w.engine.Destroy(m->gameObject());
    w.Step();
    EXPECT_TRUE(FoodRegistry::Of(w.engine).existing.empty());
    EXPECT_TRUE(FoodRegistry::Of(w.engine).staticPositions.empty());
    EXPECT_TRUE(FoodRegistry::Of(w.engine).dynamicTransforms.empty());
    EXPECT_TRUE(FoodRegistry::Of(w.engine).gridElements.empty());
    EXPECT_EQ(Match::Of(w.engine).grid.FiledCount(), 0u);
    EXPECT_TRUE(kept);
    // The test's own subscription must survive: clearing the registry may not drop those who
    // listen for stocked.
    EXPECT_EQ(FoodRegistry::Of(w.engine).stocked.SubscriberCount(), 1u);
}

// Runs eight snakes for up to 2000 frames and compares the registries and the grid after each
// fixed step, so a disagreement that lasts for a single step is still found.
TEST(FoodField, RegistriesAgreeAfterEveryStepOfALongRun) {
    SnakeWorld w;
    test::Arena arena(w, {.halfSize = 10.0f, .snakes = 8, .food = 60, .replenish = true, .seed = 3});
    std::string fault;
    // Both start at the far end, so the first step sets them. Afterwards the lowest count must be
    // exactly the 60 stocked, and the highest must exceed it.
    size_t fewest = SIZE_MAX, most = 0;
    w.engine.afterFixedStep = [&] {
        // Keeps the first fault and skips later checks. The loop below then stops, so the message
        // tells where things first went wrong.
        if (fault.empty()) fault = w.CheckFoodRegistries();
        if (fault.empty()) fault = Match::Of(w.engine).grid.CheckInvariant();
        const size_t n = FoodRegistry::Of(w.engine).existing.size();
        fewest = std::min(fewest, n);
        most = std::max(most, n);
    };
    for (int i = 0; i < 2000 && fault.empty(); ++i) arena.Frame();
    EXPECT_EQ(fault, "");
    EXPECT_EQ(fewest, 60u) << "stock items are moved, never removed";
    EXPECT_GT(most, 60u) << "the run should leave corpse food";
    for (const auto& f : FoodRegistry::Of(w.engine).existing)
        if (f->Static)
            EXPECT_EQ(*FoodRegistry::Of(w.engine).staticPositions.Find(f.get()), f->transform()->position());
}

}  // namespace
}  // namespace coil
