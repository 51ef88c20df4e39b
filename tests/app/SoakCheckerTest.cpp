// The soak's checks on the shipped scene: a match in play keeps every invariant, and each kind
// of broken bookkeeping is reported by name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Session.h"
#include "app/Soak.h"
#include "bots/Bot.h"
#include "bots/BotsManager.h"
#include "bots/BotsOptimizer.h"
#include "bots/LiveBots.h"
#include "food/Food.h"
#include "food/FoodManager.h"
#include "food/FoodRegistry.h"
#include "game/Autopilot.h"
#include "game/GameData.h"
#include "grid/GridElement.h"
#include "hud/LeaderBoard.h"
#include "match/Grid.h"
#include "match/Match.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"
#include "snake/Wall.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;

// The shipped scene with a few bots, past its tutorial, a second into a match.
class PlayingScene {
  public:
    // The settings file has to be in the folder before the session is built over it, or the scene
    // would open without the tutorial marked as done. The bots are moved before the checker
    // exists, so it first sees them at their final places.
    PlayingScene() {
        std::ofstream(folder_ / "settings.json") << R"({"version":1,"values":{"tutorialCompleted":1}})";
        Options o;
        o.seed = 5;
        o.snakes = 4;
        o.workers = 1;
        o.dataFile = std::string(COIL_ASSET_DIR) + "/game.json";
        session_ = std::make_unique<Session>(o, folder_.Path());
        engine().log = [](const std::string&) {};
        // Where bots are placed is not under test here: start them well inside the walls.
        for (Bot* b : LiveBots::Of(engine()).Bots) {
            // Both axes are held to -12..12, about 30 units short of the walls at 42.5, so the 60
            // frames below leave little chance of a bot hitting a wall.
            const Vec3 p = b->transform()->position();
            b->transform()->SetPosition(
                Vec3(std::clamp(p.x, -12.0f, 12.0f), 0.0f, std::clamp(p.z, -12.0f, 12.0f)));
        }
        checker = std::make_unique<SoakChecker>(engine());
        // The hook runs inside the engine's step, between the frame checks. Once a problem is
        // noted the check is skipped, so the text kept is that of the first failure and not of
        // what followed from it.
        engine().afterFixedStep = [this] {
            if (stepProblem.empty()) stepProblem = checker->CheckStep();
        };
        Autopilot pilot(engine());
        for (int i = 0; i < 60; ++i) {
            pilot.BeforeFrame();
            engine().Frame(engine().time().fixedDeltaTime);
            if (frameProblem.empty()) frameProblem = checker->CheckFrame();
        }
    }
    // The hook goes first because it captures this object and uses the checker; the checker goes
    // next because it was built on the engine, which the session owns.
    ~PlayingScene() {
        engine().afterFixedStep = nullptr;
        checker.reset();
        session_.reset();
    }

    Engine& engine() { return session_->engine(); }

    // Gives the first item of the wanted kind, or null when there is none. Registry entries can be
    // empty references, hence the test before the kind is read.
    Food* AnyFood(bool isStatic) {
        for (const Ref<Food>& f : FoodRegistry::Of(engine()).existing)
            if (f && f->Static == isStatic) return f.get();
        return nullptr;
    }
    Snake* AnyBotSnake() {
        for (Bot* b : LiveBots::Of(engine()).Bots)
            if (b->HasSnake()) return b->snakeInstance.get();
        return nullptr;
    }

    std::unique_ptr<SoakChecker> checker;
    // Empty means that no check has failed so far; the clean-match test compares both with "".
    std::string stepProblem, frameProblem;

  private:
    // Declared before the session, so the folder exists when the session is built and is removed
    // only after the session is gone.
    test::TempFolder folder_{"coil-soak-test"};
    std::unique_ptr<Session> session_;
};

TEST(SoakChecker, AMatchInPlayKeepsEveryInvariant) {
    PlayingScene scene;
    EXPECT_EQ(scene.stepProblem, "");
    EXPECT_EQ(scene.frameProblem, "");
    // Four bots were asked for, so a count above 4 needs the player's snake in the registry as
    // well.
    EXPECT_GT(SnakeRegistry::Of(scene.engine()).snakes().size(), 4u) << "the bots' snakes and the player's";
    Bounds box;
    ASSERT_TRUE(scene.checker->WallBox(box));
    EXPECT_FLOAT_EQ(box.min.x, -42.5f);
    EXPECT_FLOAT_EQ(box.max.x, 42.5f);
    EXPECT_FLOAT_EQ(box.min.z, -42.5f);
    EXPECT_FLOAT_EQ(box.max.z, 42.5f);
}

TEST(SoakChecker, TheWallBoxFollowsTheScene) {
    PlayingScene scene;
    Bounds box;
    ASSERT_TRUE(scene.checker->WallBox(box));
    // Walls taken out mid-scene: the box goes with them, and stays gone.
    std::vector<Wall*> walls;
    scene.engine().FindObjectsOfType(walls, true);
    ASSERT_FALSE(walls.empty());
    for (Wall* w : walls) scene.engine().Destroy(w->gameObject());
    // Carries out the pending destruction at once, so that the next query meets a scene without
    // walls.
    scene.engine().FlushDestroyed();
    EXPECT_FALSE(scene.checker->WallBox(box));
    // Asked twice so that the second answer cannot come from a box remembered from before the
    // walls went.
    EXPECT_FALSE(scene.checker->WallBox(box));
    // A fresh load brings walls back.
    ASSERT_TRUE(scene.engine().LoadSceneNow(GameData::kSceneName));
    ASSERT_TRUE(scene.checker->WallBox(box));
    EXPECT_FLOAT_EQ(box.max.x, 42.5f);
}

// `name` becomes the end of the test's name, so it must be unique and made of letters, digits or
// underscores. `reported` is a part of the message, not the whole of it.
struct FaultCase {
    const char* name;
    std::function<void(PlayingScene&)> breakIt;
    const char* reported;
};

const FaultCase kFaults[] = {
    {"AnElementFiledTwice",
     [](PlayingScene& s) {
         // The item is in the grid already from the match, so one more Add is enough to file it
         // twice.
         Match::Of(s.engine()).grid.Add(*s.AnyFood(true)->gameObject()->GetComponent<GridElement>());
     },
     "filed a second time"},
    {"AStrayElementInTheGrid",
     [](PlayingScene& s) {
         GridElement* e = s.engine().CreateGameObject("Stray")->AddComponent<GridElement>();
         // Set before Add, so the element is filed where it says it is and the missing owner is
         // its only fault.
         e->worldPosition = Vec3(1.0f, 0.0f, 1.0f);
         Match::Of(s.engine()).grid.Add(*e);
     },
     "belongs to no live snake and no registered food"},
    {"ALivePartNoLongerFiled",
     [](PlayingScene& s) { Match::Of(s.engine()).grid.Remove(*s.AnyBotSnake()->gridElements[1]); },
     "is not filed at its worldPosition"},
    {"AnItemThatChangedKind", [](PlayingScene& s) { s.AnyFood(false)->Static = true; },
     "is not a registered moving item"},
    {"ASnakeMissingFromTheRegistry",
     [](PlayingScene& s) { SnakeRegistry::Of(s.engine()).Unregister(s.AnyBotSnake()); },
     "is in the scene but not in the snake registry"},
    {"ABotGoneWithoutDying",
     [](PlayingScene& s) {
         // The bot's object is removed outright, without its snake dying in play, while the wanted
         // count stays at the 4 given in the options.
         s.engine().Destroy(LiveBots::Of(s.engine()).Bots.front()->gameObject());
         s.engine().FlushDestroyed();
     },
     "but neededBotsCount is 4"},
    {"FoodOutsideTheWalls",
     [](PlayingScene& s) {
         Food* f = s.AnyFood(false);
         const Vec3 p(43.5f, 0.0f, 3.0f);  // still on the grid, past the east wall's inner face
         f->transform()->SetPosition(p);
         // The grid is moved along with the transform, so the two still agree and the position
         // alone is wrong: 43.5 against a wall face at 42.5.
         Match::Of(s.engine()).grid.Move(*f->gameObject()->GetComponent<GridElement>(), p);
     },
     "outside the walls' inner box"},
};

class SoakFaultTest : public ::testing::TestWithParam<FaultCase> {};

// The scene must be clean before it is broken, or an older problem could be reported in place of
// the planted one. The two null checks guard the cases that use a moving item or a bot's snake
// without testing it. No frame runs between the damage and the check, so the game cannot alter the
// evidence.
TEST_P(SoakFaultTest, IsReportedByName) {
    PlayingScene scene;
    ASSERT_EQ(scene.frameProblem, "");
    ASSERT_NE(scene.AnyFood(false), nullptr);
    ASSERT_NE(scene.AnyBotSnake(), nullptr);
    GetParam().breakIt(scene);
    const std::string problem = scene.checker->CheckFrame();
    EXPECT_NE(problem.find(GetParam().reported), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(Faults, SoakFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoakChecker, TheResidentSizeFollowsLiveMemory) {
    const MemorySample before = SampleMemory();
    ASSERT_GT(before.resident, 0u);
    // Filling the block with ones writes to its pages, which makes them resident; memory merely
    // reserved would not show. The growth asked for is 7 MiB of the 8, leaving 1 MiB for pages
    // given back in the meantime.
    std::vector<char> block(size_t{8} << 20, 1);
    const MemorySample after = SampleMemory();
    EXPECT_GE(after.resident, before.resident + (size_t{7} << 20)) << static_cast<int>(block[12345]);
}

}  // namespace
}  // namespace coil
