/*
 * Checks how a BotsManager keeps its population: the first fill, one replacement for each bot
 * death, deaths missed while it is disabled, and how evenly types and positions are drawn. The
 * fixture builds a ground box and three snake types, and Manager() activates a manager wired to
 * them. Spawning shows in LiveBots at once, but a bot gets its snake only in RunPendingStarts, and
 * a dead bot leaves the list only in FlushDestroyed. A test that kills a bot therefore has to run
 * the pending starts first and flush before counting the survivors.
 */
#include <map>
#include <vector>

#include "BotFixture.h"
#include "bots/BotsManager.h"
#include "bots/LiveBots.h"
#include "match/Match.h"
#include "platform/physics/Collider.h"
#include "snake/SnakeTypes.h"

namespace coil {
namespace {

class PopulationTest : public BotWorld {
  protected:
    PopulationTest() {
        GameObject* ground = engine.CreateGameObject("Ground");
        ground->transform().SetPosition({3, 0, -2});
        groundCollider = ground->AddComponent<Collider>();
        groundCollider->sphere = false;
        groundCollider->size = {20, 1, 10};  // x in [-7, 13], z in [-7, 3]
        // pointCount gates only the player's choice; bots draw every type alike.
        keeper.SnakeTypes = {
            {&SnakeTemplate("Viper"), 0}, {&SnakeTemplate("Boa"), 500}, {&SnakeTemplate("Cobra"), 5000}};
    }

    // The first population is already listed on return, since activation spawns it without waiting
    // for a frame. Anything the manager reads, such as the keeper's types, must be set up before
    // this call.
    BotsManager* Manager(int needed) {
        GameObject* g = engine.CreateGameObject("BotsManager");
        g->SetActive(false);  // fields first, as the editor would have them
        auto* m = g->AddComponent<BotsManager>();
        m->neededBotsCount = needed;
        m->groundCollider = groundCollider;
        m->snakeTypesKeeper = &keeper;
        m->botTemplate = &botTpl;
        g->SetActive(true);
        return m;
    }

    void ExpectOnTheGround(const Bot* b) {
        const Vec3 p = b->transform()->position();
        // The height is exactly zero although the spawn area reaches from -0.5 to 0.5 in y, so
        // bots are placed on the plane and not anywhere inside the box.
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_GE(p.x, -7.0f);
        EXPECT_LE(p.x, 13.0f);
        EXPECT_GE(p.z, -7.0f);
        EXPECT_LE(p.z, 3.0f);
        EXPECT_EQ(b->transform()->rotation(), IdentityQuat());
        bool knownType = false;
        for (const SnakeTypeSO& t : keeper.SnakeTypes) knownType |= t.Snake == b->snakeTemplate;
        EXPECT_TRUE(knownType);
    }

    // Makes a snake flagged as the player and kills it, so a test can show that only bot deaths
    // are answered with a new bot.
    void KillPlayer() {
        Snake* player = engine.Instantiate(*keeper.SnakeTypes[0].Snake)->GetComponent<Snake>();
        player->player = true;
        player->Die(nullptr);
        engine.FlushDestroyed();
    }

    Collider* groundCollider = nullptr;
    SnakeTypesKeeperSO keeper;
    const Template& botTpl = BotTemplate();
};

TEST_F(PopulationTest, NoBotsNeededNoBotsEver) {
    Manager(0);
    for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
    KillPlayer();
    EXPECT_TRUE(LiveBots::Of(engine).Bots.empty());
}

TEST_F(PopulationTest, EveryBotDeathGivesExactlyOneNewBot) {
    BotsManager* m = Manager(4);
    (void)m;
    const Bounds& area = Match::Of(engine).arena.spawnArea(Arena::SpawnArea::Bots);
    // Centre (3, 0, -2) minus and plus half the size, (10, 0.5, 5), gives these two corners.
    EXPECT_EQ(area.min, Vec3(-7, -0.5f, -7));
    EXPECT_EQ(area.max, Vec3(13, 0.5f, 3));
    ASSERT_EQ(LiveBots::Of(engine).Bots.size(), 4u);
    for (const Bot* b : LiveBots::Of(engine).Bots) ExpectOnTheGround(b);
    engine.RunPendingStarts();

    for (int death = 0; death < 10; ++death) {
        SCOPED_TRACE(death);
        // The index moves through all four places, so originals and replacements both die in the
        // course of ten deaths.
        Bot* victim = LiveBots::Of(engine).Bots[static_cast<size_t>(death) % 4];
        ASSERT_TRUE(victim->HasSnake());
        victim->snakeInstance->Die(nullptr);
        // The replacement is listed at once; the dead bot leaves when its destruction takes effect.
        ASSERT_EQ(LiveBots::Of(engine).Bots.size(), 5u);
        Bot* fresh = LiveBots::Of(engine).Bots.back();
        EXPECT_FALSE(fresh->HasSnake());
        ExpectOnTheGround(fresh);
        engine.FlushDestroyed();
        EXPECT_EQ(LiveBots::Of(engine).Bots.size(), 4u);
        engine.RunPendingStarts();
        EXPECT_TRUE(fresh->HasSnake());
    }
    KillPlayer();
    EXPECT_EQ(LiveBots::Of(engine).Bots.size(), 4u);
}

TEST_F(PopulationTest, DeathsWhileDisabledAreNotMadeUp) {
    BotsManager* m = Manager(2);
    engine.RunPendingStarts();
    m->gameObject()->SetActive(false);
    LiveBots::Of(engine).Bots[0]->snakeInstance->Die(nullptr);
    engine.FlushDestroyed();
    EXPECT_EQ(LiveBots::Of(engine).Bots.size(), 1u);

    m->gameObject()->SetActive(true);
    // Enabling again neither refills the population to two nor counts the death that was missed.
    EXPECT_EQ(LiveBots::Of(engine).Bots.size(), 1u);
    // This death is heard again: the replacement brings the list to two and the flush takes it
    // back to one.
    LiveBots::Of(engine).Bots[0]->snakeInstance->Die(nullptr);
    engine.FlushDestroyed();
    EXPECT_EQ(LiveBots::Of(engine).Bots.size(), 1u);
}

TEST_F(PopulationTest, EveryTypeEquallyOftenAndTheWholeGroundUsed) {
    engine.random().Seed(2024);
    // With no bots needed, the only spawns are the direct calls below, so the counts add up to
    // exactly 3000.
    BotsManager* m = Manager(0);
    const int spawns = 3000;
    std::map<TemplateRef, int> counts;
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < spawns; ++i) {
        Bot* b = m->SpawnBot();
        ASSERT_NE(b, nullptr);
        ++counts[b->snakeTemplate];
        minX = std::min(minX, b->transform()->position().x);
        maxX = std::max(maxX, b->transform()->position().x);
    }
    ASSERT_EQ(counts.size(), 3u);
    const double expected = spawns / 3.0;
    double chi2 = 0;
    // Pearson's statistic: counts of 1050, 1000 and 950 against 1000 expected would give 2.5 + 0 +
    // 2.5 = 5, well under the limit.
    for (const auto& [tpl, n] : counts) chi2 += (n - expected) * (n - expected) / expected;
    EXPECT_LT(chi2, 13.8) << "2 degrees of freedom, p = 0.001";
    // Each margin is 0.5 of a width of 20, so a uniform draw lands in it once in 40 times, and
    // 3000 draws practically cannot miss it.
    EXPECT_LT(minX, -6.5f);
    EXPECT_GT(maxX, 12.5f);
}

TEST_F(PopulationTest, MissingDataSpawnsNothingAndSaysSo) {
    keeper.SnakeTypes.clear();
    Manager(3);
    EXPECT_TRUE(LiveBots::Of(engine).Bots.empty());
    EXPECT_FALSE(logLines.empty());
}

}  // namespace
}  // namespace coil
