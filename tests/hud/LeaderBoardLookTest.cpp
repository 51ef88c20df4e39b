// How the leaderboard looks beside what its rows hold: rows still blank from the start are not
// drawn, and a player below the shown rows gets one more row with the rank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/HudWorld.h"
#include "hud/LeaderBoard.h"
#include "hud/LeaderBoardLine.h"
#include "hud/PlayerRankRow.h"
#include "platform/render/SceneView.h"
#include "snake/SnakeRegistry.h"

namespace coil {
namespace {

using test::HudWorld;

// Lays out a canvas, a panel carrying the board, `rows` rows, and one more row for the rank. That
// last row gets no LeaderBoardLine, which sets it apart from the board's own rows. The pointers
// are borrowed from the engine, so the world must outlive this struct.
struct Board {
    Board(HudWorld& world, int rows) {
        Engine& e = world.engine;
        GameObject* canvas = e.CreateGameObject("HUD");
        canvas->AddComponent<Canvas>();
        GameObject* panel = e.CreateGameObject("Leaderboard", &canvas->transform());
        board = panel->AddComponent<LeaderBoard>();
        for (int i = 0; i < rows; ++i) {
            GameObject* row = e.CreateGameObject("Row", &panel->transform());
            LeaderBoardLine* line = row->AddComponent<LeaderBoardLine>();
            // Both labels start with a leftover text, so a row that later reads blank or 0 must
            // have been written by the board.
            line->nameField = test::AddLabel(e, row->transform(), "Name", "editor");
            line->scoreField = test::AddLabel(e, row->transform(), "Score", "editor");
        }
        // The component sits on the panel rather than on the row it turns on and off, so it does
        // not go inactive along with that row.
        rankRow = panel->AddComponent<PlayerRankRow>();
        GameObject* extra = e.CreateGameObject("Rank Row", &panel->transform());
        rankRow->board = board;
        rankRow->row = extra;
        rankRow->nameField = test::AddLabel(e, extra->transform(), "Rank Name");
        rankRow->scoreField = test::AddLabel(e, extra->transform(), "Rank Score");
    }
    LeaderBoard* board = nullptr;
    PlayerRankRow* rankRow = nullptr;
};

// Texts come out in draw order, which the tests compare as it stands: row by row, name before
// score.
std::vector<std::string> DrawnTexts(Engine& engine) {
    DrawList list;
    BuildDrawList(engine, list);
    std::vector<std::string> out;
    for (const auto& item : list.ui)
        if (item.isText) out.push_back(item.text.text);
    return out;
}

class LeaderBoardLookTest : public ::testing::Test {
  protected:
    Snake* Add(const std::string& name, int score, bool player = false) {
        // The registry's count spaces the snakes 5 units apart along x: the first at -20, the
        // second at -15, the fifth at 0.
        const int i = static_cast<int>(SnakeRegistry::Of(world.engine).snakes().size());
        Snake* s = world.SpawnSnake(Vec3(static_cast<float>(i * 5 - 20), 0, 0));
        s->nameField->SetText(name);
        s->score = score;
        s->player = player;
        return s;
    }
    HudWorld world;
};

TEST_F(LeaderBoardLookTest, RowsStillBlankFromTheStartAreNotDrawnButKeepWhatTheyHold) {
    Board b(world, 4);
    // This frame must come before the first Add: the board's start empties the registry and would
    // drop snakes listed earlier.
    world.Frame();
    EXPECT_EQ(DrawnTexts(world.engine), std::vector<std::string>{}) << "nameless 0 rows before any snake";
    Add("Ana", 30);
    Add("Bo", 20);
    world.Frame();
    EXPECT_EQ(DrawnTexts(world.engine), (std::vector<std::string>{"Ana", "30", "Bo", "20"}));
    // Being left out of the drawing does not change the labels: rows 2 and 3 still hold the
    // cleared values.
    for (size_t i = 2; i < 4; ++i) {
        const LeaderBoardLine& line = *b.board->lines()[i];
        EXPECT_EQ(line.nameField->text, "");
        EXPECT_EQ(line.scoreField->text, "0");
    }
    // A row that once showed a snake keeps its last text when the field shrinks, and is drawn.
    world.engine.Destroy(SnakeRegistry::Of(world.engine).snakes().back()->gameObject());
    world.Frame();
    EXPECT_EQ(DrawnTexts(world.engine), (std::vector<std::string>{"Ana", "30", "Bo", "20"}));
}

TEST_F(LeaderBoardLookTest, APlayerBelowTheShownRowsGetsARowWithTheRank) {
    Board b(world, 3);
    world.Frame();
    Add("Ana", 50);
    Add("Bo", 40);
    Add("Cy", 30);
    Add("Dee", 20);
    Snake* you = Add("", 20, true);  // ties with Dee, registered later: ranked below her
    world.Frame();
    ASSERT_TRUE(b.rankRow->row->activeSelf());
    // Ana 50, Bo 40, Cy 30 and Dee 20 come first, so the rank is 5. The name reads You although
    // the snake's own label is empty.
    EXPECT_EQ(b.rankRow->nameField->text, "#5 You");
    EXPECT_EQ(b.rankRow->scoreField->text, "20");
    EXPECT_EQ(b.rankRow->nameField->color, LeaderBoard::kPlayerColor);

    // 35 falls between Bo's 40 and Cy's 30, so the player takes the last of the three rows.
    you->score = 35;
    world.Frame();
    EXPECT_FALSE(b.rankRow->row->activeSelf()) << "third: the board's own rows show the player";
    you->score = 10;
    world.Frame();
    EXPECT_TRUE(b.rankRow->row->activeSelf());
    EXPECT_EQ(b.rankRow->nameField->text, "#5 You");
    world.engine.Destroy(you->gameObject());
    world.Frames(2);  // gone at the end of the first
    EXPECT_FALSE(b.rankRow->row->activeSelf()) << "no player, no rank row";
}

}  // namespace
}  // namespace coil
