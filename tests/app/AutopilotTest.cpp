// The autopilot on the shipped scene: it plays through the tutorial, starts a run, taps retry
// on the end screen, and keeps doing so in every scene the game loads after the first.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/Session.h"
#include "flow/Player.h"
#include "game/Autopilot.h"
#include "game/GameData.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Joystick.h"
#include "snake/Snake.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;

class PilotedGame {
  public:
    explicit PilotedGame(bool tutorialDone) {
        if (tutorialDone)
            std::ofstream(folder_ / "settings.json") << R"({"version":1,"values":{"tutorialCompleted":1}})";
        Options o;
        o.seed = 3;  // a world in which the autopilot outlives the tutorial
        o.workers = 1;
        o.dataFile = std::string(COIL_ASSET_DIR) + "/game.json";
        session_ = std::make_unique<Session>(o, folder_.Path());
        engine().log = [](const std::string&) {};
        pilot = std::make_unique<Autopilot>(engine());
    }
    ~PilotedGame() {
        pilot.reset();
        session_.reset();
    }
    Engine& engine() { return session_->engine(); }
    Settings& settings() { return session_->settings(); }
    // Piloted frames until `done` holds or `limit` frames have run; false at the limit.
    template <class Done>
    bool PlayUntil(Done done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            pilot->BeforeFrame();
            engine().Frame(engine().time().fixedDeltaTime);
        }
        return done();
    }
    Snake* PlayerSnake() {
        Player* p = engine().FindObjectOfType<Player>();
        return p != nullptr ? p->playerSnake.get() : nullptr;
    }

    std::unique_ptr<Autopilot> pilot;

  private:
    test::TempFolder folder_{"coil-pilot-test"};
    std::unique_ptr<Session> session_;
};

TEST(Autopilot, TapsThroughTheTutorial) {
    PilotedGame game(false);
    // The start is tapped on the first frame, before the tutorial's own start hides it.
    ASSERT_TRUE(game.PlayUntil([&] { return game.settings().GetInt("tutorialCompleted") == 1; }, 20000))
        << game.pilot->tutorialTaps() << " taps, " << game.pilot->runsStarted() << " runs";
    EXPECT_EQ(game.pilot->runsStarted(), 1);
    EXPECT_GE(game.pilot->tutorialTaps(), 2) << "each stage waits for its own tap";
}

TEST(Autopilot, RetriesFromTheEndScreenAndPlaysTheNextScene) {
    PilotedGame game(true);
    ASSERT_TRUE(game.PlayUntil([&] { return game.PlayerSnake() != nullptr; }, 5));
    EXPECT_EQ(game.pilot->runsStarted(), 1);
    game.PlayerSnake()->Die(nullptr);
    // The end screen opens after its delay; retry waits a little longer, then reloads the scene.
    ASSERT_TRUE(game.PlayUntil([&] { return game.pilot->retries() == 1; }, 400));
    ASSERT_TRUE(game.PlayUntil([&] { return game.PlayerSnake() != nullptr; }, 5))
        << "the reloaded scene's start control is tapped";
    EXPECT_EQ(game.pilot->runsStarted(), 2);
    // Steering goes to the new scene's stick.
    game.PlayUntil([] { return false; }, 3);
    const Joystick* stick = Joystick::Active(game.engine());
    ASSERT_NE(stick, nullptr);
    EXPECT_NE(stick->axes(), Vec2(0.0f));
}

TEST(Autopilot, FindsTheControlsOfASceneLoadedBetweenFrames) {
    PilotedGame game(true);
    ASSERT_TRUE(game.PlayUntil([&] { return game.PlayerSnake() != nullptr; }, 5));
    game.PlayUntil([] { return false; }, 10);
    ASSERT_TRUE(game.engine().LoadSceneNow(GameData::kSceneName));
    EXPECT_EQ(game.PlayerSnake(), nullptr);
    ASSERT_TRUE(game.PlayUntil([&] { return game.PlayerSnake() != nullptr; }, 5));
    EXPECT_EQ(game.pilot->runsStarted(), 2);
}

}  // namespace
}  // namespace coil
