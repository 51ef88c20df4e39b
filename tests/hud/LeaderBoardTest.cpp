/*
 * Checks the leaderboard's texts and colours against the snakes in the registry. A test builds a
 * panel, lets the board's start run, adds snakes, then advances a frame and compares the rows as
 * plain strings. The order matters: a board's start empties the engine's registry, so snakes meant
 * to be ranked are added after it. Score changes and destroyed snakes reach the rows only through
 * later frames, which is why the checks follow a call to Frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/HudWorld.h"
#include "hud/LeaderBoard.h"
#include "hud/LeaderBoardLine.h"
#include "snake/SnakeRegistry.h"

namespace coil {
namespace {

using test::HudWorld;

// Spelled out here rather than taken from LeaderBoard, so a changed colour there fails these
// tests.
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};

// A copy of one row's two texts. It stays as it was when later frames rewrite the labels.
struct Row {
    std::string name;
    std::string score;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this through the namespace of Row, so the two must stay together. Without it a
// failed comparison would print raw bytes instead of names and scores.
void PrintTo(const Row& r, std::ostream* os) {
    *os << "{" << r.name << ", " << r.score << "}";
}

// A leaderboard panel with `rows` rows under a canvas, as the editor lays it out; one extra
// inactive row at the end is not a row of the board.
LeaderBoard* MakeBoard(Engine& engine, int rows) {
    GameObject* canvas = engine.CreateGameObject("HUD");
    canvas->AddComponent<Canvas>();
    GameObject* panel = engine.CreateGameObject("Leaderboard", &canvas->transform());
    LeaderBoard* board = panel->AddComponent<LeaderBoard>();
    // Runs once more than `rows`: for 3 rows it makes objects 0 to 3, and object 3 is the one
    // switched off below.
    for (int i = 0; i <= rows; ++i) {
        GameObject* row = engine.CreateGameObject("Row", &panel->transform());
        LeaderBoardLine* line = row->AddComponent<LeaderBoardLine>();
        line->nameField = test::AddLabel(engine, row->transform(), "Name", "editor");
        line->scoreField = test::AddLabel(engine, row->transform(), "Score", "editor");
        // Grey is neither of the two colours the tests expect, so a row the board never coloured
        // cannot pass for a coloured one.
        line->nameField->color = line->scoreField->color = Color{0.5f, 0.5f, 0.5f, 1};
        if (i == rows) row->SetActive(false);
    }
    return board;
}

// Rows come in the board's own order, top first, including those that are still blank. A board
// without lines gives an empty list.
std::vector<Row> Rows(const LeaderBoard& board) {
    std::vector<Row> out;
    for (const Ref<LeaderBoardLine>& l : board.lines())
        out.push_back({l->nameField->text, l->scoreField->text});
    return out;
}

class LeaderBoardTest : public ::testing::Test {
  protected:
    Snake* Add(const std::string& name, int score) {
        // Places snakes on a grid, eight to a line, 5 units apart in x and 7 in z: number 9 lands
        // at x -15, z -13. The number is the registry's count, so it begins again at 0 after a
        // board's start.
        const int i = static_cast<int>(SnakeRegistry::Of(world.engine).snakes().size());
        Snake* s =
            world.SpawnSnake(Vec3(static_cast<float>(i % 8 * 5 - 20), 0, static_cast<float>(i / 8 * 7 - 20)));
        s->nameField->SetText(name);
        s->score = score;
        return s;
    }
    HudWorld world;
};

// Every board start empties the registry: snakes set up before it are not ranked, and a
// second board's start leaves the first one's snakes unlisted too.
TEST_F(LeaderBoardTest, EachStartEmptiesTheRegistryAndClearsTheRows) {
    const SnakeRegistry& registry = SnakeRegistry::Of(world.engine);
    Add("Early", 5);
    LeaderBoard* board = MakeBoard(world.engine, 5);
    // Runs the starts without a whole frame, so what follows is the work of the start step alone.
    world.engine.RunPendingStarts();
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_EQ(Rows(*board), std::vector<Row>(5, Row{"", "0"}));

    Snake* ana = Add("Ana", 30);
    Add("Bo", 20);
    // The flag is set after the snake was registered, so the registry cannot settle who the player
    // is at registration.
    ana->player = true;
    world.Frame();
    EXPECT_EQ(registry.Player(), ana);
    EXPECT_EQ(Rows(*board), (std::vector<Row>{{"You", "30"}, {"Bo", "20"}, {"", "0"}, {"", "0"}, {"", "0"}}));

    LeaderBoard* second = MakeBoard(world.engine, 3);
    world.engine.RunPendingStarts();
    EXPECT_EQ(registry.size(), 0u);
    // Ana is alive and still flagged as the player; she is only no longer listed, and that is
    // enough for the registry to find no player.
    EXPECT_EQ(registry.Player(), nullptr);
    Add("Cy", 10);
    world.Frame();
    EXPECT_EQ(Rows(*second), (std::vector<Row>{{"Cy", "10"}, {"", "0"}, {"", "0"}}));
}

TEST_F(LeaderBoardTest, EqualScoresKeepRegistrationOrderAndOvertakingShowsOnTheNextFrame) {
    LeaderBoard* board = MakeBoard(world.engine, 3);
    world.Frame();
    Snake* a = Add("Ana", 50);
    Snake* b = Add("Bo", 40);
    Snake* c = Add("Cy", 50);
    // Nothing changes between these frames, so the order must not either: ranking again may not
    // swap the tied Ana and Cy.
    for (int i = 0; i < 3; ++i) {
        world.Frame();
        EXPECT_EQ(Rows(*board), (std::vector<Row>{{"Ana", "50"}, {"Cy", "50"}, {"Bo", "40"}}));
    }
    // Cy reaches 60 first, Ana follows: Ana is still ranked above Cy.
    c->score = 60;
    world.Frame();
    EXPECT_EQ(Rows(*board), (std::vector<Row>{{"Cy", "60"}, {"Ana", "50"}, {"Bo", "40"}}));
    a->score = 60;
    // A negative score is ranked and shown as it is, not raised to 0.
    b->score = -3;
    world.Frame();
    EXPECT_EQ(Rows(*board), (std::vector<Row>{{"Ana", "60"}, {"Cy", "60"}, {"Bo", "-3"}}));
}

TEST_F(LeaderBoardTest, ManyEqualScoresStayInRegistrationOrder) {
    // Enough snakes that a sort which is not stable shows it.
    constexpr int kCount = 40;
    LeaderBoard* board = MakeBoard(world.engine, kCount);
    world.Frame();
    std::vector<Row> sevens, fives;
    for (int i = 0; i < kCount; ++i) {
        // Numbers 0, 3, 6 up to 39 score 7, which makes 14 sevens and 26 fives, mixed in
        // registration order.
        const int score = i % 3 == 0 ? 7 : 5;
        const std::string name = "s" + std::to_string(i);
        Add(name, score);
        (score == 7 ? sevens : fives).push_back({name, std::to_string(score)});
    }
    // The expected order is s0, s3 and so on to s39, then s1, s2, s4 and the rest: by score first,
    // by registration within a score.
    std::vector<Row> expected = sevens;
    expected.insert(expected.end(), fives.begin(), fives.end());
    world.Frame();
    EXPECT_EQ(Rows(*board), expected);
}

TEST_F(LeaderBoardTest, MoreSnakesThanRowsShowsTheTopOnes) {
    LeaderBoard* board = MakeBoard(world.engine, 2);
    world.Frame();
    // The lowest score is registered first, so showing the first two snakes instead of the best
    // two would fail.
    Add("Ana", 1);
    Add("Bo", 3);
    Add("Cy", 2);
    world.Frame();
    EXPECT_EQ(Rows(*board), (std::vector<Row>{{"Bo", "3"}, {"Cy", "2"}}));
}

TEST_F(LeaderBoardTest, PlayersRowReadsYouInGreenWhateverItsLabelSays) {
    LeaderBoard* board = MakeBoard(world.engine, 3);
    world.Frame();
    // Markup in a name has to reach the row unchanged, as the comparison below is with the raw
    // text.
    Snake* rex = Add("<b>Rex</b>", 80);
    Snake* player = Add("Somebody", 120);
    player->player = true;  // set after registration, as the controller does
    world.Frame();
    EXPECT_EQ(Rows(*board), (std::vector<Row>{{"You", "120"}, {"<b>Rex</b>", "80"}, {"", "0"}}));
    // The line objects stay in place when the ranking changes; only their texts and colours are
    // rewritten, so this reference serves for both halves of the test.
    const auto& lines = board->lines();
    EXPECT_EQ(lines[0]->nameField->color, kGreen);
    EXPECT_EQ(lines[0]->scoreField->color, kGreen);
    EXPECT_EQ(lines[1]->nameField->color, kWhite);
    EXPECT_EQ(lines[1]->scoreField->color, kWhite);

    // The bot overtakes: the colours swap with the rows.
    rex->score = 200;
    world.Frame();
    EXPECT_EQ(Rows(*board)[0], (Row{"<b>Rex</b>", "200"}));
    // This row was green a frame ago, so the board has to write white for other snakes too, not
    // just green for the player.
    EXPECT_EQ(lines[0]->nameField->color, kWhite);
    EXPECT_EQ(lines[1]->scoreField->color, kGreen);
}

TEST_F(LeaderBoardTest, ADeadSnakesRowGoesAfterItsDestructionAndTheRestMoveUp) {
    LeaderBoard* board = MakeBoard(world.engine, 4);
    world.Frame();
    Add("Ana", 90);
    Snake* player = Add("", 70);
    player->player = true;
    Add("Cy", 50);
    world.Frame();
    player->Die(nullptr);
    EXPECT_EQ(Rows(*board)[1], (Row{"You", "70"}));  // destroyed only at the end of the frame
    // The first frame ends with the snake's destruction, and the second ranks those left. Ana and
    // Cy fill rows 0 and 1, row 2 still reads Cy from when there were three snakes, and row 3
    // never showed one.
    world.Frame();
    world.Frame();
    // The row past the remaining snakes keeps what it last showed.
    EXPECT_EQ(Rows(*board), (std::vector<Row>{{"Ana", "90"}, {"Cy", "50"}, {"Cy", "50"}, {"", "0"}}));
    EXPECT_EQ(board->lines()[1]->nameField->color, kWhite);
    // The snake is gone by now, so its pointer is only compared, never followed.
    EXPECT_EQ(std::count(SnakeRegistry::Of(world.engine).snakes().begin(),
                         SnakeRegistry::Of(world.engine).snakes().end(), player),
              0);
}

// Frames with and without a snake must get through when there is no line to write to.
TEST_F(LeaderBoardTest, ABoardWithoutRowsDoesNothing) {
    GameObject* panel = world.engine.CreateGameObject("Empty");
    LeaderBoard* board = panel->AddComponent<LeaderBoard>();
    world.Frame();
    Add("Ana", 1);
    world.Frame();
    EXPECT_TRUE(board->lines().empty());
}

TEST_F(LeaderBoardTest, AReloadListsOnlyTheNewMatch) {
    std::vector<Bot*> bots;
    // This runs on both loads. The board is made before the bots because its start empties the
    // registry, and both bots' snakes must still be listed after the first frame.
    world.engine.RegisterScene("GameScene", [&](Engine& e) {
        MakeBoard(e, 5);
        bots = {world.SpawnBot(Vec3(-5, 0, 0)), world.SpawnBot(Vec3(5, 0, 0))};
    });
    ASSERT_TRUE(world.engine.LoadSceneNow("GameScene"));
    world.Frame();
    ASSERT_EQ(SnakeRegistry::Of(world.engine).snakes().size(), 2u);
    EXPECT_EQ(SnakeRegistry::Of(world.engine).snakes()[0], bots[0]->snakeInstance.get());

    ASSERT_TRUE(world.engine.LoadScene("GameScene"));
    world.Frame();  // the old scene goes at the end of this frame, the new one is built
    world.Frame();
    std::vector<Snake*> live;
    world.engine.FindObjectsOfType(live);
    ASSERT_EQ(live.size(), 2u);
    // Compares order as well as content: no snake of the old match may remain, and none of the new
    // one may be absent or listed twice.
    EXPECT_EQ(SnakeRegistry::Of(world.engine).snakes(), live);
    LeaderBoard* board = world.engine.FindObjectOfType<LeaderBoard>();
    const std::vector<Row> rows = Rows(*board);
    // The bots' names are not fixed here, so the test asks only that they are not blank.
    EXPECT_NE(rows[0].name, "");
    EXPECT_NE(rows[1].name, "");
    EXPECT_EQ(rows[2], (Row{"", "0"}));
}

TEST(SnakeRegistry, UnregisterKeepsTheOrderAndIgnoresStrangers) {
    HudWorld world;
    Snake* a = world.SpawnSnake(Vec3(-5, 0, 0));
    Snake* b = world.SpawnSnake(Vec3(0, 0, 0));
    Snake* c = world.SpawnSnake(Vec3(5, 0, 0));
    SnakeRegistry::Of(world.engine).Unregister(b);
    EXPECT_EQ(SnakeRegistry::Of(world.engine).snakes(), (std::vector<Snake*>{a, c}));
    // A second removal of the same snake must leave the list alone.
    SnakeRegistry::Of(world.engine).Unregister(b);
    EXPECT_EQ(SnakeRegistry::Of(world.engine).snakes(), (std::vector<Snake*>{a, c}));
    // Destruction takes a snake off the list without an explicit Unregister, once the frame has
    // ended.
    world.engine.Destroy(a->gameObject());
    world.Frame();
    EXPECT_EQ(SnakeRegistry::Of(world.engine).snakes(), (std::vector<Snake*>{c}));
}

}  // namespace
}  // namespace coil
