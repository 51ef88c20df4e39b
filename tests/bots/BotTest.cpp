#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "BotFixture.h"
#include "bots/BotNamePool.h"
#include "bots/BotNames.h"
#include "bots/LiveBots.h"

namespace coil {
namespace {

// Head at the centre of cell (22, 22).
const Vec3 kHead{0.5f, 0.0f, 0.5f};
const Vec3 kUntouched{7.0f, 0.0f, 7.0f};

struct AvoidCase {
    const char* name;
    float radius;
    float yawDeg;               // bot heading: 0 faces +z (right is +x), 90 faces +x (right is -z)
    std::vector<Vec3> enemies;  // world positions, filed in this order
    bool avoids;
    Vec3 targetOffset;  // expected target minus head, when it avoids
};

class AvoidTest : public BotWorld {};

TEST_F(AvoidTest, SteersOneUnitAwayFromTheNearestEnemyPart) {
    const std::vector<AvoidCase> cases = {
        {"nothing around", 1.0f, 0, {}, false, {}},
        {"enemy in the head's own cell is not seen", 1.0f, 0, {{0.9f, 0, 0.9f}}, false, {}},
        {"radius 0 searches no cell", 0.0f, 0, {{1.5f, 0, 0.5f}}, false, {}},
        {"neighbouring cell, small radius", 0.1f, 0, {{1.5f, 0, 0.5f}}, true, {-1, 0, 0}},
        {"right side: target to the left", 1.0f, 0, {{1.5f, 0, 0.5f}}, true, {-1, 0, 0}},
        {"left side: target to the right", 1.0f, 0, {{-0.5f, 0, 0.5f}}, true, {1, 0, 0}},
        {"straight ahead: target to the right", 1.0f, 0, {{0.5f, 0, 1.5f}}, true, {1, 0, 0}},
        {"straight behind: target to the right", 1.0f, 0, {{0.5f, 0, -1.6f}}, true, {1, 0, 0}},
        // The nearer part comes later in the query (cell x 23 after 20).
        {"the nearer one decides", 1.0f, 0, {{1.5f, 0, 0.5f}, {-1.2f, 0, 0.5f}}, true, {-1, 0, 0}},
        {"height counts in the distance", 1.0f, 0, {{-0.5f, 3.0f, 0.5f}, {2.0f, 0, 0.5f}}, true, {-1, 0, 0}},
        // Both at distance 1: the left one's cell (x 21) comes first in the query, though filed last.
        {"equal distances: query order", 1.0f, 0, {{1.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, true, {1, 0, 0}},
        {"turned head: its right is -z", 1.0f, 90, {{0.5f, 0, -0.5f}}, true, {0, 0, 1}},
        // Ten far parts in cell x 19 come first; the nearest and its tie come after them.
        {"many parts: nearest after ten farther ones, tie by query order",
         3.0f,
         0,
         {{-2.5f, 0, 0.5f},
          {-2.5f, 0, 0.6f},
          {-2.5f, 0, 0.4f},
          {-2.5f, 0, 0.7f},
          {-2.5f, 0, 0.3f},
          {-2.5f, 0, 0.8f},
          {-2.5f, 0, 0.2f},
          {-2.5f, 0, 0.9f},
          {-2.5f, 0, 0.1f},
          {-2.4f, 0, 0.5f},
          {1.5f, 0, 0.5f},
          {-0.5f, 0, 0.5f}},
         true,
         {1, 0, 0}},
    };
    const Template& snakeTpl = SnakeTemplate();
    for (const AvoidCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bot* bot = StartedBot(BotTemplate(c.radius), snakeTpl, kHead, c.yawDeg);
        ASSERT_TRUE(bot->HasSnake());
        for (const Vec3& p : c.enemies) EnemyPart(p);
        Snake& snake = *bot->snakeInstance;
        snake.targetPoint = kUntouched;

        EXPECT_EQ(bot->AvoidNearestEnemy(), c.avoids);
        const Vec3 expected = c.avoids ? kHead + c.targetOffset : kUntouched;
        EXPECT_NEAR(snake.targetPoint.x, expected.x, 1e-5f);
        EXPECT_NEAR(snake.targetPoint.y, expected.y, 1e-5f);
        EXPECT_NEAR(snake.targetPoint.z, expected.z, 1e-5f);

        engine.DestroyAllNow();
    }
}

TEST_F(AvoidTest, OwnPartsNeverCountButAnotherSnakesDo) {
    const Template& snakeTpl = SnakeTemplate("Snake", 6);
    const Template& botTpl = BotTemplate(3.0f);
    Bot* bot = StartedBot(botTpl, snakeTpl, kHead);
    Snake& own = *bot->snakeInstance;
    // Its own body lies behind the head in the searched square; the head is filed in its own cell.
    ASSERT_EQ(own.gridElements.size(), 8u);
    own.targetPoint = kUntouched;
    EXPECT_FALSE(bot->AvoidNearestEnemy());
    EXPECT_EQ(own.targetPoint, kUntouched);

    // A second bot's snake, its head one cell to the right and facing the same way.
    Bot* other = StartedBot(botTpl, snakeTpl, kHead + Vec3(1, 0, 0));
    EXPECT_TRUE(bot->AvoidNearestEnemy());
    EXPECT_NEAR(own.targetPoint.x, kHead.x - 1.0f, 1e-5f);
    EXPECT_TRUE(other->AvoidNearestEnemy());
    EXPECT_NEAR(other->snakeInstance->targetPoint.x, kHead.x + 2.0f, 1e-5f);
}

TEST_F(AvoidTest, BotWithoutSnakeFindsNothing) {
    Bot* bot = NewBot(BotTemplate(), SnakeTemplate(), kHead);
    EnemyPart({1.5f, 0, 0.5f});
    EXPECT_FALSE(bot->HasSnake());
    EXPECT_FALSE(bot->AvoidNearestEnemy());
}

// ------------------------------------------------------------------------------ life cycle

class BotLifeTest : public BotWorld {};

TEST_F(BotLifeTest, ListedWhileEnabledAndSnakeCreatedUnderTheBotAtStart) {
    const Template& snakeTpl = SnakeTemplate();
    Bot* bot = NewBot(BotTemplate(), snakeTpl, {3, 0, 4}, 90);
    ASSERT_EQ(LiveBots::Of(engine).Bots.size(), 1u);
    EXPECT_EQ(LiveBots::Of(engine).Bots[0], bot);
    EXPECT_FALSE(bot->HasSnake());

    engine.RunPendingStarts();
    ASSERT_TRUE(bot->HasSnake());
    Snake& snake = *bot->snakeInstance;
    EXPECT_EQ(snake.transform()->parent(), bot->transform());
    EXPECT_EQ(bot->snakeHead.get(), snake.head.get());
    EXPECT_NEAR(bot->snakeHead->position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(bot->snakeHead->forward().x, 1.0f, 1e-5f);
    EXPECT_FALSE(snake.nameField->text.empty());

    bot->gameObject()->SetActive(false);
    EXPECT_TRUE(LiveBots::Of(engine).Bots.empty());
    bot->gameObject()->SetActive(true);
    EXPECT_EQ(LiveBots::Of(engine).Bots.size(), 1u);
    engine.DestroyAllNow();
    EXPECT_TRUE(LiveBots::Of(engine).Bots.empty());
}

TEST_F(BotLifeTest, SnakeDeathDestroysTheBotThenRaisesBotDiedEveryTime) {
    Bot* bot = StartedBot(BotTemplate(), SnakeTemplate(), kHead);
    std::vector<bool> destroyRequestedAtRaise;
    LiveBots::Of(engine).botDied.Subscribe(
        [&] { destroyRequestedAtRaise.push_back(bot->gameObject()->isDestroyRequested()); });

    bot->snakeInstance->Die(nullptr);
    // A repeated notification before the destruction takes effect is answered again.
    bot->snakeInstance->died.Raise();
    EXPECT_EQ(destroyRequestedAtRaise, (std::vector<bool>{true, true}));
    EXPECT_EQ(LiveBots::Of(engine).Bots.size(), 1u);  // leaves at the destruction

    engine.FlushDestroyed();
    EXPECT_TRUE(LiveBots::Of(engine).Bots.empty());
}

// ------------------------------------------------------------------------------ names

TEST(BotNamesTable, HoldsDistinctLetterOnlyNames) {
    std::set<std::string_view> seen(kBotNames.begin(), kBotNames.end());
    EXPECT_EQ(seen.size(), kBotNameCount);
    for (std::string_view n : kBotNames) {
        ASSERT_FALSE(n.empty());
        EXPECT_TRUE(std::all_of(n.begin(), n.end(), [](char ch) {
            return std::isalpha(static_cast<unsigned char>(ch));
        })) << n;
    }
    EXPECT_EQ(kBotNames.front(), "Liam");
    EXPECT_EQ(kBotNames.back(), "Davian");
}

class BotNamesTest : public BotWorld {};

TEST_F(BotNamesTest, FirstBotsOfAProcessGetDistinctNamesThenThePoolIsDealtAgain) {
    const std::set<std::string_view> table(kBotNames.begin(), kBotNames.end());
    const Template& snakeTpl = SnakeTemplate("Snake", 1);
    const Template& botTpl = BotTemplate();
    std::set<std::string> given;
    size_t started = 0;
    auto startBots = [&](int count) {
        std::vector<Bot*> bots;
        for (int i = 0; i < count; ++i) bots.push_back(NewBot(botTpl, snakeTpl, {0, 0, 0}));
        engine.RunPendingStarts();
        for (Bot* b : bots) {
            const std::string name = b->snakeInstance->nameField->text;
            EXPECT_TRUE(table.count(name)) << name;
            EXPECT_TRUE(given.insert(name).second) << name << " given twice";
        }
        started += bots.size();
        EXPECT_EQ(engine.GameOwned<BotNamePool>().Remaining(), kBotNameCount - started);
        return bots;
    };

    // Deaths do not return names...
    for (Bot* b : startBots(300)) b->snakeInstance->Die(nullptr);
    engine.FlushDestroyed();
    // ...and neither does a scene reload.
    startBots(400);
    engine.DestroyAllNow();
    startBots(299);
    EXPECT_EQ(given.size(), kBotNameCount);
    EXPECT_EQ(engine.GameOwned<BotNamePool>().Remaining(), 0u);

    Bot* late = StartedBot(botTpl, snakeTpl, {0, 0, 0});
    const std::string name = late->snakeInstance->nameField->text;
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(table.count(name)) << name;
    EXPECT_EQ(engine.GameOwned<BotNamePool>().Remaining(), kBotNameCount - 1);
}

TEST_F(BotNamesTest, NameIsDrawnWithTheSharedGenerator) {
    // The first draw of a full pool with this seed decides the index; replay it by hand.
    engine.random().Seed(42);
    Random replay(42);
    const int k = replay.Range(0, static_cast<int>(kBotNameCount));
    Bot* bot = StartedBot(BotTemplate(), SnakeTemplate(), {0, 0, 0});
    EXPECT_EQ(bot->snakeInstance->nameField->text, std::string(kBotNames[static_cast<size_t>(k)]));
}

}  // namespace
}  // namespace coil
