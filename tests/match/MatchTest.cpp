// A match's state lives as long as its scene and belongs to its engine alone; the arena is where
// its extent is read.
#include <gtest/gtest.h>

#include <string>

#include "bots/BotNamePool.h"
#include "bots/BotNames.h"
#include "food/FoodRegistry.h"
#include "match/Match.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "snake/Wall.h"

namespace coil {
namespace {

// Builds a box trigger whose size is its full extent, so a face lies half the size from the
// centre. The collider is returned so a test can move the wall or destroy its object later.
Collider* AddWall(Engine& engine, const Vec3& centre, const Vec3& size) {
    GameObject* g = engine.CreateGameObject("Wall");
    g->transform().SetPosition(centre);
    Collider* c = g->AddComponent<Collider>();
    c->sphere = false;
    c->isTrigger = true;
    c->size = size;
    g->AddComponent<Wall>();
    return c;
}

TEST(MatchTest, EachSceneLoadStartsAFreshMatchAndTheGameKeepsItsNamePool) {
    Engine engine;
    engine.log = [](const std::string&) {};
    // The builder runs inside LoadSceneNow, so Match::Of must already give the new scene's match
    // here, or the grid set up would not be the one read after the load.
    engine.RegisterScene("Field", [](Engine& e) { Match::Of(e).grid.SetUp(Vec3(1.0f)); });
    ASSERT_TRUE(engine.LoadSceneNow("Field"));
    Match* first = &Match::Of(engine);
    EXPECT_EQ(first->grid.gridSize(), (CellIndex{9, 9}));
    // The subscriber and the taken name mark two lifetimes: the first must vanish with the next
    // load, the second must outlast it.
    FoodRegistry::Of(engine).stocked.Subscribe([] {});
    engine.GameOwned<BotNamePool>().Take(engine.random());

    // DestroyAllNow empties the scene but keeps its match, as the old one-per-process state did.
    engine.DestroyAllNow();
    EXPECT_EQ(&Match::Of(engine), first);

    ASSERT_TRUE(engine.LoadSceneNow("Field"));
    // Comparing this address with first would prove little, since a new match may reuse the old
    // memory; the empty subscriber list tells them apart.
    const Match& second = Match::Of(engine);
    EXPECT_EQ(engine.sceneLoads(), 2u);
    EXPECT_EQ(FoodRegistry::Of(engine).stocked.SubscriberCount(), 0u)
        << "the earlier match's subscribers stayed behind";
    // A reload deals no names again.
    EXPECT_EQ(engine.GameOwned<BotNamePool>().Remaining(), kBotNameCount - 1);
}

TEST(MatchTest, TwoEnginesKeepTwoMatches) {
    Engine a, b;
    a.log = b.log = [](const std::string&) {};
    Match::Of(a).grid.SetUp(Vec3(1.0f));
    Match::Of(b).grid.SetUp(Vec3(2.0f));
    EXPECT_NE(&Match::Of(a), &Match::Of(b));
    // The argument to SetUp scales the cell counts: 1 gives 9 on both axes, 2 gives 18.
    EXPECT_EQ(Match::Of(a).grid.gridSize(), (CellIndex{9, 9}));
    EXPECT_EQ(Match::Of(b).grid.gridSize(), (CellIndex{18, 18}));
}

TEST(ArenaTest, TheWallsInnerFacesBoundTheArenaWhereverTheWallsStandNow) {
    Engine engine;
    Arena& arena = Match::Of(engine).arena;
    Bounds inner;
    EXPECT_FALSE(arena.Inner(inner)) << "no walls yet";

    AddWall(engine, {0, 0.5f, 10}, {21, 1, 1});   // north
    AddWall(engine, {0, 0.5f, -10}, {21, 1, 1});  // south
    AddWall(engine, {8, 0.5f, 0}, {1, 1, 21});    // east
    Collider* west = AddWall(engine, {-8, 0.5f, 0}, {1, 1, 21});
    ASSERT_TRUE(arena.Inner(inner));
    // Each inner face is the wall's centre moved half its thickness inwards: 8 - 0.5 = 7.5 and 10
    // - 0.5 = 9.5.
    EXPECT_EQ(inner.min.x, -7.5f);
    EXPECT_EQ(inner.max.x, 7.5f);
    EXPECT_EQ(inner.min.z, -9.5f);
    EXPECT_EQ(inner.max.z, 9.5f);

    // Placed after it joined: read where it stands.
    west->transform()->SetPosition({-6, 0.5f, 0});
    ASSERT_TRUE(arena.Inner(inner));
    EXPECT_EQ(inner.min.x, -5.5f);

    // A wall that is gone no longer counts.
    engine.Destroy(west->gameObject());
    engine.FlushDestroyed();
    ASSERT_TRUE(arena.Inner(inner));
    // With the west wall gone min.x goes unchecked; the three walls left must still give their own
    // sides.
    EXPECT_EQ(inner.max.x, 7.5f);
    EXPECT_EQ(inner.min.z, -9.5f);
}

TEST(ArenaTest, SpawnPointsDrawXThenZFromTheirArea) {
    Arena arena;
    arena.SetSpawnArea(Arena::SpawnArea::Food, Bounds{{-4, 0, 2}, {6, 1, 3}});
    // Minimum and maximum coincide, so this area gives the same point whatever the generator's
    // state.
    arena.SetSpawnArea(Arena::SpawnArea::Bots, Bounds{{10, 0, 10}, {10, 0, 10}});
    // Equal seeds let replay repeat the two draws. Drawing z before x would give other values, and
    // the height stays 0 although the food area reaches y 1.
    Random drawn(5), replay(5);
    const Vec3 p = arena.SpawnPoint(Arena::SpawnArea::Food, drawn);
    const float x = replay.Range(-4.0f, 6.0f);
    const float z = replay.Range(2.0f, 3.0f);
    EXPECT_EQ(p, Vec3(x, 0.0f, z));
    EXPECT_EQ(arena.SpawnPoint(Arena::SpawnArea::Bots, drawn), Vec3(10.0f, 0.0f, 10.0f));
}

}  // namespace
}  // namespace coil
