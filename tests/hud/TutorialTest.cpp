/*
 * Drives MonoTutorial through its stages on a small hand-built HUD. The food stage comes first,
 * then a watch for a bot in view, the rival stage, the leaderboard stage, a second watch and the
 * kill stage. ClickFood acknowledges whatever stage is showing, so tests must call it in that
 * order, with frames between for the watches and waits. The rival, leaderboard and kill stages
 * stop game time until the tap; the food stage does not. Expected places come from the same camera
 * the scene uses and are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bots/LiveBots.h"
#include "flow/TapStart.h"
#include "hud/HudWorld.h"
#include "hud/MonoTutorial.h"

namespace coil {
namespace {

using test::AddRect;
using test::HudWorld;

// With this width both edges of the central band, 2W/10 and 8W/10, are screen x values the
// camera's projection can produce exactly.
constexpr float kW = 1536;
constexpr float kH = 2048;
// A point at z 0 is therefore 20 units deep, which the tests' pixel sums rely on.
constexpr float kCameraZ = -20;

// The tutorial's screen elements, as the editor leaves them (all hidden), the start control and
// a camera at (0, 0, -20) looking along +z.
struct TutorialUi {
    explicit TutorialUi(HudWorld& world) {
        Engine& e = world.engine;
        e.screenSize = {kW, kH};
        cam = world.AddCamera(Vec3(0, 0, kCameraZ), Vec3(0, 0, 0));
        GameObject* canvas = e.CreateGameObject("HUD");
        // The canvas has the size of the screen, so one UI unit is one pixel and a projected point
        // can be compared directly with an element's position.
        canvas->AddComponent<Canvas>()->referenceResolution = {kW, kH};
        tap = e.CreateGameObject("Tap To Start", &canvas->transform())->AddComponent<TapStart>();
        // Below a container: the canvas lays out its direct children every frame, which would
        // undo the places the tutorial gives its elements.
        Transform& c = e.CreateGameObject("Overlay", &canvas->transform())->transform();
        tap->playerTemplate = &world.Tpl("Player");
        GameObject* g = e.CreateGameObject("Tutorial", &c);
        tutorial = g->AddComponent<MonoTutorial>();
        tutorial->background = AddRect(e, c, "Background", {kW, kH}, false);
        // The element heights differ, so the expected distances tell them apart: marker height
        // plus text height plus 25 gives 175 for food, 185 for rivals and 145 for the kill text
        // with the scope.
        tutorial->mask = AddRect(e, c, "Mask", {100, 100}, false);
        tutorial->foodText = AddRect(e, c, "Food Text", {300, 50}, false);
        tutorial->rivalsText = AddRect(e, c, "Rivals Text", {300, 60}, false);
        GameObject* top = e.CreateGameObject("Climb The Top", &c);
        top->SetActive(false);
        tutorial->climbTheTop = top;
        tutorial->tapStart = tap;
        tutorial->killText = AddRect(e, c, "Kill Text", {300, 40}, false);
        tutorial->scope = AddRect(e, c, "Scope", {80, 80}, false);
    }
    // Reads the element's own switch, not whether its parents are active.
    static bool On(const Ref<UiRect>& r) { return r->gameObject()->activeSelf(); }
    Vec3 Screen(const Vec3& world) const { return cam->WorldToScreenPoint(world); }

    Camera* cam = nullptr;
    TapStart* tap = nullptr;
    MonoTutorial* tutorial = nullptr;
};

// A world point whose screen x is exactly `sx` (y on the screen's middle), searched float by float.
std::optional<Vec3> PointAtScreenX(const Camera& cam, float sx) {
    // Float rounding can make the projection jump over `sx` at one depth, so up to 58 depths
    // between 15 and 25 are tried until one hits it exactly.
    for (float depth = 15.0f; depth < 25.0f; depth += 0.173f) {
        const float z = kCameraZ + depth;
        // Twice the depth to either side reaches well past the screen's edges, so the wanted x
        // lies between the two bounds.
        float lo = -depth * 2, hi = depth * 2;
        // Halving keeps `lo` left of the target and `hi` at or right of it. A hundred rounds are
        // more than enough to bring them to neighbouring floats.
        for (int i = 0; i < 100; ++i) {
            const float mid = 0.5f * (lo + hi);
            (cam.WorldToScreenPoint({mid, 0, z}).x < sx ? lo : hi) = mid;
        }
        // Starts just left of the target and tests up to 16 neighbouring floats, because the match
        // has to be exact and not merely close.
        float x = lo;
        for (int k = 0; k < 16; ++k, x = std::nextafter(x, std::numeric_limits<float>::infinity()))
            if (cam.WorldToScreenPoint({x, 0, z}).x == sx) return Vec3(x, 0, z);
    }
    return std::nullopt;
}

class TutorialTest : public ::testing::Test {
  protected:
    TutorialTest() : ui(world) {}

    // The food stage, acknowledged: the rival watch is on.
    void PastFoodStage() {
        // The frame lets the tutorial start and find this food; only then is there a stage for
        // ClickFood to acknowledge. Bots that should be spotted are spawned before this call.
        world.AddStaticFood(Vec3(0, 0, 0));
        world.Frame();
        tutorial().ClickFood();
    }
    MonoTutorial& tutorial() { return *ui.tutorial; }

    // Must stay declared before `ui`, which is built from it.
    HudWorld world;
    TutorialUi ui;
};

TEST_F(TutorialTest, StoredCompletionSkipsEverything) {
    // Stored before the first frame, so the tutorial finds it when it starts. The food and the bot
    // would otherwise set off the first two stages.
    world.UseSettings().SetInt("tutorialCompleted", 1);
    world.AddStaticFood(Vec3(0, 0, 0));
    world.SpawnBot(Vec3(0, 0, 0));
    world.RunFor(2.0f);
    EXPECT_TRUE(ui.tap->gameObject()->activeSelf());
    for (const Ref<UiRect>* r :
         {&tutorial().background, &tutorial().mask, &tutorial().foodText, &tutorial().rivalsText})
        EXPECT_FALSE(TutorialUi::On(*r));
    EXPECT_FALSE(tutorial().watchingForRival);
    EXPECT_EQ(world.engine.time().timeScale, 1.0f);
}

TEST_F(TutorialTest, FoodStageHighlightsTheStaticFoodNearestTheOriginByStoredPosition) {
    // Squared distances from the origin are 72, 25, 25, 30.5 and 100 in order of creation.
    // Measuring without y would pick the fourth at 0.25, and using current positions would pick
    // the last.
    world.AddStaticFood(Vec3(6, 0, 6));
    world.AddStaticFood(Vec3(3, 0, 4));        // 25, first of a tie: the one
    world.AddStaticFood(Vec3(4, 0, 3));        // 25
    world.AddStaticFood(Vec3(0, 5.5f, 0.5f));  // near only when y is ignored
    Food* moved = world.AddStaticFood(Vec3(0, 0, 10));
    moved->transform()->SetPosition(Vec3(0, 0, 0.1f));  // its stored position still counts
    world.Frame();

    // The start control is hidden during the food stage, so a run cannot begin until the stage is
    // acknowledged.
    EXPECT_FALSE(ui.tap->gameObject()->activeSelf());
    EXPECT_TRUE(TutorialUi::On(tutorial().background));
    EXPECT_TRUE(TutorialUi::On(tutorial().mask));
    EXPECT_TRUE(TutorialUi::On(tutorial().foodText));
    const Vec3 s = ui.Screen(Vec3(3, 0, 4));
    EXPECT_EQ(tutorial().mask->transform()->position(), s);
    EXPECT_EQ(world.engine.time().timeScale, 1.0f);

    tutorial().ClickFood();
    EXPECT_FALSE(TutorialUi::On(tutorial().background));
    EXPECT_FALSE(TutorialUi::On(tutorial().mask));
    EXPECT_FALSE(TutorialUi::On(tutorial().foodText));
    EXPECT_TRUE(ui.tap->gameObject()->activeSelf());
    EXPECT_TRUE(tutorial().watchingForRival);
}

TEST(Tutorial, TextGoesAboveAMarkerAtHalfTheScreenHeightAndBelowOneHigher) {
    // At depth 20 the upper half of the screen spans 20 * tan(30°), about 11.55 units, over 1024
    // pixels, so one pixel is about 0.011 units.
    const float oneUp = 20.0f * std::tan(30.0f * kDegToRad) / (kH * 0.5f);  // world y of ~1 px at depth 20
    for (float y : {0.0f, oneUp}) {
        SCOPED_TRACE("y " + std::to_string(y));
        HudWorld world;
        TutorialUi ui(world);
        world.AddStaticFood(Vec3(0, y, 0));
        world.Frame();
        const Vec3 s = ui.Screen(Vec3(0, y, 0));
        // Mask height, text height and a gap of 25 make 175.
        const float d = 100 + 50 + 25;
        if (y == 0.0f) {
            ASSERT_EQ(s.y, kH * 0.5f);
            EXPECT_EQ(ui.tutorial->foodText->transform()->position(), s + Vec3(0, d, 0));
        } else {
            // Confirms that the marker is above the middle, but by less than 1.5 pixels, so the
            // switch from above to below is pinned closely.
            ASSERT_GT(s.y, kH * 0.5f);
            ASSERT_LT(s.y, kH * 0.5f + 1.5f);
            EXPECT_EQ(ui.tutorial->foodText->transform()->position(), s - Vec3(0, d, 0));
        }
    }
}

TEST(Tutorial, ARivalOnTheCentralBandsEdgeIsNotCentral) {
    struct Case {
        float sx;
        bool central;
    };
    // The band's edges are at 307.2 and 1228.8 pixels. A rival exactly on either is outside; half
    // a pixel further in, at 307.7 or 1228.3, it is inside.
    for (const Case c : {Case{2 * kW / 10, false}, Case{8 * kW / 10, false}, Case{2 * kW / 10 + 0.5f, true},
                         Case{8 * kW / 10 - 0.5f, true}}) {
        SCOPED_TRACE("S.x " + std::to_string(c.sx));
        HudWorld world;
        TutorialUi ui(world);
        const std::optional<Vec3> p = PointAtScreenX(*ui.cam, c.sx);
        ASSERT_TRUE(p.has_value());
        Bot* bot = world.SpawnBot(*p);
        world.AddStaticFood(Vec3(0, 0, 0));
        world.Frame();
        // Makes sure the head itself, not just the spawn point, projects exactly onto the wanted
        // x; otherwise the edge cases would prove nothing.
        ASSERT_EQ(ui.Screen(bot->snakeInstance->head->position()).x, c.sx);
        ui.tutorial->ClickFood();
        world.Frame();
        // A bot is spotted wherever it is in view. Whether it is central decides only what happens
        // after the one-second wait.
        EXPECT_EQ(ui.tutorial->spottedBot.get(), bot->snakeInstance->head.get());
        EXPECT_FALSE(ui.tutorial->watchingForRival);
        world.RunFor(1.05f);
        EXPECT_EQ(ui.tutorial->rivalsStageShown, c.central);
        EXPECT_EQ(world.engine.time().timeScale, c.central ? 0.0f : 1.0f);
        if (!c.central) {
            // The watch resumed and spots the bot again.
            world.Frame();
            EXPECT_FALSE(ui.tutorial->watchingForRival);
            // Just the new wait is pending; nothing is left over from the first one.
            EXPECT_EQ(world.engine.pendingInvokeCount(), 1u);
        }
    }
}

TEST_F(TutorialTest, OfTwoBotsInViewTheLaterInTheListIsHighlighted) {
    Bot* first = world.SpawnBot(Vec3(-3, 0, 0));
    // Both bots project into the central band, so position alone would not rule out the first.
    // This one lies about 89 pixels above the middle, so its text is expected 185 below the
    // marker.
    Bot* second = world.SpawnBot(Vec3(2, 1, 0));
    PastFoodStage();
    world.Frame();
    ASSERT_EQ(LiveBots::Of(world.engine).Bots, (std::vector<Bot*>{first, second}));
    EXPECT_EQ(tutorial().spottedBot.get(), second->snakeInstance->head.get());
    world.RunFor(1.05f);
    ASSERT_TRUE(tutorial().rivalsStageShown);
    const Vec3 s = ui.Screen(Vec3(2, 1, 0));
    EXPECT_EQ(tutorial().mask->transform()->position(), s);
    const float d = 100 + 60 + 25;
    EXPECT_EQ(tutorial().rivalsText->transform()->position(),
              s.y > kH * 0.5f ? s - Vec3(0, d, 0) : s + Vec3(0, d, 0));
}

TEST_F(TutorialTest, ABotOutOfViewIsNotSpotted) {
    // Dividing by its negative depth would still put this point in the middle of the screen, so x
    // and y alone would count it as visible.
    world.SpawnBot(Vec3(0, 0, -30));  // behind the camera
    PastFoodStage();
    world.RunFor(2.0f);
    EXPECT_TRUE(tutorial().watchingForRival);
    EXPECT_EQ(tutorial().spottedBot.get(), nullptr);
}

TEST_F(TutorialTest, ASpottedBotThatDiesDuringTheWaitLeavesTheTutorialWaiting) {
    Bot* bot = world.SpawnBot(Vec3(0, 0, 0));
    PastFoodStage();
    world.Frame();
    ASSERT_NE(tutorial().spottedBot.get(), nullptr);
    // Dies after being spotted but before the one-second wait is over, so the wait ends without a
    // rival to show.
    bot->snakeInstance->Die(nullptr);
    world.RunFor(2.0f);
    EXPECT_FALSE(tutorial().rivalsStageShown);
    // Unlike a rival outside the band, a dead one does not turn the watch back on.
    EXPECT_FALSE(tutorial().watchingForRival);
    EXPECT_FALSE(TutorialUi::On(tutorial().background));
}

TEST_F(TutorialTest, TappingThroughAllFourStagesStoresCompletionOnceAndUnpauses) {
    Settings& settings = world.UseSettings();
    Bot* bot = world.SpawnBot(Vec3(1, -1, 0));
    // The tutorial destroys its own object at the end. A Ref turns false then, which a raw pointer
    // could not show.
    Ref<GameObject> tutorialObject = tutorial().gameObject();
    PastFoodStage();
    const Vec3 s = ui.Screen(Vec3(1, -1, 0));

    // Rival stage: a second after the bot comes into view.
    world.Frame();
    world.RunFor(1.05f);
    ASSERT_TRUE(tutorial().rivalsStageShown);
    EXPECT_TRUE(TutorialUi::On(tutorial().background));
    EXPECT_TRUE(TutorialUi::On(tutorial().mask));
    EXPECT_TRUE(TutorialUi::On(tutorial().rivalsText));
    EXPECT_EQ(world.engine.time().timeScale, 0.0f);
    // Longer than any of the tutorial's waits, so a stage that moved on without a tap would be
    // noticed.
    world.RunFor(10.0f);  // paused: nothing moves on
    EXPECT_TRUE(tutorial().rivalsStageShown);

    // Leaderboard stage, 5 s after the rival stage is acknowledged.
    tutorial().ClickFood();
    EXPECT_EQ(world.engine.time().timeScale, 1.0f);
    EXPECT_FALSE(TutorialUi::On(tutorial().rivalsText));
    EXPECT_FALSE(tutorial().watchingForRival);
    // 4.9 seconds and then 0.2 more enclose the 5 second wait from both sides.
    world.RunFor(4.9f);
    EXPECT_FALSE(tutorial().climbTheTop->activeSelf());
    world.RunFor(0.2f);
    EXPECT_TRUE(tutorial().climbTheTop->activeSelf());
    EXPECT_TRUE(TutorialUi::On(tutorial().background));
    EXPECT_EQ(world.engine.time().timeScale, 0.0f);

    // Watching for a target, then the kill stage.
    tutorial().ClickFood();
    EXPECT_FALSE(tutorial().climbTheTop->activeSelf());
    EXPECT_FALSE(TutorialUi::On(tutorial().background));
    EXPECT_TRUE(tutorial().watchingForTarget);
    EXPECT_TRUE(ui.tap->gameObject()->activeSelf());
    EXPECT_EQ(world.engine.time().timeScale, 1.0f);
    // This frame spots the bot again, now as a target; the run after it covers another one-second
    // wait.
    world.Frame();
    world.RunFor(1.05f);
    ASSERT_TRUE(tutorial().killStageShown);
    for (const Ref<UiRect>* r :
         {&tutorial().background, &tutorial().scope, &tutorial().killText, &tutorial().mask})
        EXPECT_TRUE(TutorialUi::On(*r));
    EXPECT_EQ(tutorial().scope->transform()->position(), s);
    EXPECT_EQ(tutorial().mask->transform()->position(), s);
    // Measured from the scope's height here, not the mask's: 80 + 40 + 25 = 145. The bot is below
    // the middle, so the text goes above it.
    const float d = 80 + 40 + 25;
    EXPECT_EQ(tutorial().killText->transform()->position(),
              s.y > kH * 0.5f ? s - Vec3(0, d, 0) : s + Vec3(0, d, 0));
    EXPECT_EQ(world.engine.time().timeScale, 0.0f);

    // The last tap finishes it for good.
    const int saves = world.saves;
    // Nothing is stored before the last tap, so leaving earlier means starting over.
    EXPECT_FALSE(settings.HasKey("tutorialCompleted"));
    tutorial().ClickFood();
    EXPECT_EQ(world.engine.time().timeScale, 1.0f);
    EXPECT_EQ(settings.GetInt("tutorialCompleted"), 1);
    EXPECT_EQ(world.saves, saves + 1);
    world.RunFor(3.0f);
    EXPECT_FALSE(tutorialObject);
    // The frames after the last tap, in which the tutorial goes away, must not save again.
    EXPECT_EQ(world.saves, saves + 1);
    EXPECT_EQ(world.engine.time().timeScale, 1.0f);
    (void)bot;
}

TEST(Tutorial, ADeathDuringTheTutorialLeavesItUnsetAndTheRetryStartsItAgain) {
    HudWorld world;
    Settings& settings = world.UseSettings();
    // Filled by the scene callback on each load, so after the reload it refers to the new scene's
    // elements rather than the destroyed ones.
    std::optional<TutorialUi> ui;
    world.engine.RegisterScene("GameScene", [&](Engine&) {
        ui.emplace(world);
        world.AddStaticFood(Vec3(0, 0, 0));
        world.AddJoystick();
    });
    ASSERT_TRUE(world.engine.LoadSceneNow("GameScene"));
    world.Frame();
    ui->tutorial->ClickFood();  // food stage acknowledged
    ui->tap->Activate();        // the run starts; the rival watch goes on
    world.Frame();
    Player* player = world.engine.FindObjectOfType<Player>();
    ASSERT_NE(player, nullptr);
    player->playerSnake->Die(nullptr);
    world.RunFor(1.0f);
    EXPECT_FALSE(settings.HasKey("tutorialCompleted"));
    // The score did get stored, so the death was handled in full and the absent tutorial key is
    // not just a save that has yet to happen.
    EXPECT_EQ(settings.GetInt("reachedScore"), 100);

    ASSERT_TRUE(world.engine.LoadScene("GameScene"));
    // One frame to swap the scenes at its end, one for the new tutorial to start and show the food
    // stage.
    world.Frame();
    world.Frame();
    EXPECT_TRUE(TutorialUi::On(ui->tutorial->background));
    EXPECT_TRUE(TutorialUi::On(ui->tutorial->foodText));
    EXPECT_FALSE(ui->tap->gameObject()->activeSelf());
    EXPECT_FALSE(settings.HasKey("tutorialCompleted"));
}

}  // namespace
}  // namespace coil
