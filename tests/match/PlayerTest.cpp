/*
 * Plays a run from its start to the snake's death and checks what reaches the camera, the length
 * label, the end screen and the stored best length. RunScene supplies the surroundings; StartRun
 * adds a controller, hands it the label and runs one frame, after which the controller's snake can
 * be used. Tests then move the stick, set the score or call Die, and run frames where an effect
 * needs time. Cases that loop over inputs build a new RunScene each time, so nothing carries over
 * from one input to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/Player.h"
#include "hud/DeathScreen.h"
#include "hud/HudWorld.h"

namespace coil {
namespace {

using test::HudWorld;

// A scene ready for a run: camera, joystick, the length label and the hidden end screen.
struct RunScene {
    RunScene() {
        world.AddCamera();
        stick = world.AddJoystick();
        GameObject* hud = world.engine.CreateGameObject("HUD");
        hud->AddComponent<Canvas>();
        lengthLabel = test::AddLabel(world.engine, hud->transform(), "Length");
        GameObject* screenObj = world.engine.CreateGameObject("Death Screen", &hud->transform());
        screen = screenObj->AddComponent<DeathScreen>();
        // Hidden only after its component is in place, so that a test can see the end of a run
        // switch the object on.
        screenObj->SetActive(false);
    }

    // What the start control does: a controller from its template, then its label.
    Player* StartRun(const std::string& tpl = "Player", const Vec3& at = Vec3(0.0f), float yawDeg = 0.0f) {
        GameObject* g = world.engine.Instantiate(world.Tpl(tpl));
        g->transform().SetPositionAndRotation(at, FromEuler(0, yawDeg, 0));
        Player* p = g->GetComponent<Player>();
        // The label has to be set between Instantiate and the first frame, because the
        // controller's start runs in that frame and already writes the length.
        p->scoreText = lengthLabel;
        world.Frame();
        return p;
    }

    // The raw pointers below refer to objects in this world and do not keep them alive.
    HudWorld world;
    Joystick* stick = nullptr;
    Label* lengthLabel = nullptr;
    DeathScreen* screen = nullptr;
};

// GoogleTest makes a new fixture object for each test, so the RunScene base is built afresh each
// time.
class PlayerTest : public ::testing::Test, protected RunScene {};

TEST_F(PlayerTest, StartMakesThePlayersSnakeAndFollowsItsHead) {
    Player* p = StartRun();
    Snake* snake = p->playerSnake.get();
    ASSERT_NE(snake, nullptr);
    EXPECT_EQ(snake->transform()->parent(), p->transform());
    EXPECT_TRUE(snake->player);
    EXPECT_TRUE(snake->arrow->activeSelf());
    ASSERT_NE(snake->nameField.get(), nullptr);
    EXPECT_EQ(snake->nameField->text, "You");
    EXPECT_EQ(snake->nameField->color, (Color{0.08220887f, 1, 0, 1}));
    EXPECT_EQ(p->joystick.get(), stick);
    ASSERT_NE(p->input, nullptr);

    PositionConstraint* follow = world.Follow();
    // A single source with weight 1 means the camera follows the head alone, with nothing else
    // blended in.
    ASSERT_EQ(follow->sourceCount(), 1);
    EXPECT_EQ(follow->source(0), snake->head.get());
    EXPECT_FLOAT_EQ(follow->weight(0), 1.0f);
    EXPECT_TRUE(follow->locked);
    EXPECT_TRUE(follow->constraintActive);
}

TEST_F(PlayerTest, LengthLabelFollowsEveryScoreChange) {
    Player* p = StartRun();
    EXPECT_EQ(lengthLabel->text, "Your length: 100");
    Snake* snake = p->playerSnake.get();
    // The scores go down as well as up and below zero: the label shows -5 as it is, without
    // clamping. No frame runs in between, so the text has to change inside SetScore.
    for (int score : {101, 99, 0, -5, 130}) {
        snake->SetScore(score);
        EXPECT_EQ(lengthLabel->text, "Your length: " + std::to_string(score));
    }
}

TEST(Player, StickAtRestAimsStraightAhead) {
    // Headings of 30 and 135 degrees have direction components that a float can't hold exactly, so
    // any small turn per frame would add up and show in the exact comparison at the end.
    for (float yaw : {0.0f, 30.0f, 135.0f}) {
        SCOPED_TRACE("yaw " + std::to_string(yaw));
        RunScene scene;
        Player* p = scene.StartRun("MoverPlayer", Vec3(0.0f), yaw);
        Transform& head = *p->playerSnake->head;
        const Vec3 forward = head.forward();
        const Vec3 start = head.position();
        for (int i = 0; i < 50; ++i) {
            scene.world.Frame();
            // The target lies one unit ahead of where the head stands after the frame, not where
            // it stood before it moved.
            ASSERT_EQ(p->playerSnake->targetPoint, head.position() + head.forward());
        }
        // Shows that the head really travelled; a snake that stood still would keep its heading
        // too.
        EXPECT_GT(glm::length(head.position() - start), 4.0f);
        EXPECT_EQ(head.forward(), forward);  // exactly, at any heading
    }
}

TEST_F(PlayerTest, StickSetsTheTargetInWorldAxesAndStraightBehindGivesNoTurn) {
    Player* p = StartRun("MoverPlayer");
    Snake& snake = *p->playerSnake;
    Transform& head = *snake.head;

    // The head faces +z and the stick points to -z, so the target is exactly behind, where left
    // and right are equally near.
    stick->SetAxes(Vec2(0.0f, -1.0f));
    world.Frames(25);
    EXPECT_EQ(snake.targetPoint, head.position() + Vec3(0, 0, -1));
    EXPECT_EQ(head.forward(), Vec3(0, 0, 1)) << "a target exactly behind does not turn the head";

    stick->SetAxes(Vec2(0.6f, 0.0f));  // only the direction counts, not how far
    world.Frame();
    EXPECT_EQ(snake.targetPoint, head.position() + Vec3(0.6f, 0, 0));
    // From here the head has a quarter turn to make, from +z to +x, and must settle on it within
    // these frames.
    world.Frames(50);
    EXPECT_NEAR(head.forward().x, 1.0f, 1e-4f);
}

TEST_F(PlayerTest, DeathAnchorsTheCameraAndOpensTheEndScreenOnceHalfASecondLater) {
    Player* p = StartRun("MoverPlayer");
    // Lets the head leave its starting point, so an anchor left at the origin would not pass for
    // one placed at the head.
    world.Frames(10);
    Snake* snake = p->playerSnake.get();
    snake->SetScore(230);
    world.Frame();
    // Read before Die, because the snake is gone after the next frame and its head with it.
    const Vec3 headAtDeath = snake->head->position();
    snake->Die(nullptr);
    world.Frame();
    EXPECT_FALSE(p->playerSnake);

    PositionConstraint* follow = world.Follow();
    ASSERT_EQ(follow->sourceCount(), 1);
    ASSERT_NE(p->cameraAnchor(), nullptr);
    // The constraint still has one source, but it is now the anchor, since the head it followed no
    // longer exists.
    EXPECT_EQ(follow->source(0), p->cameraAnchor());
    EXPECT_EQ(p->cameraAnchor()->position(), headAtDeath);
    EXPECT_TRUE(follow->locked);
    EXPECT_TRUE(follow->constraintActive);

    // The frame after Die took 0.02 s, so this reaches 0.46 s, short of the half second; the next
    // 0.06 s reaches 0.52 s, just past it.
    world.RunFor(0.44f);  // 0.46 s after the death
    EXPECT_FALSE(screen->gameObject()->activeSelf());
    world.RunFor(0.06f);
    ASSERT_TRUE(screen->gameObject()->activeSelf());
    EXPECT_EQ(screen->finalScore, 230);

    // Nothing opens it a second time; the camera stays where the head was (the death shake aside).
    screen->gameObject()->SetActive(false);
    Camera* cam = Camera::main(world.engine);
    const CameraShaker* shaker = cam->gameObject()->GetComponent<CameraShaker>();
    for (int i = 0; i < 100; ++i) {
        world.Frame();
        const Vec3 unshaken = cam->transform()->position() - shaker->worldPositionOffset();
        ASSERT_NEAR(glm::length(unshaken - (headAtDeath + follow->translationOffset)), 0.0f, 1e-4f);
    }
    EXPECT_FALSE(screen->gameObject()->activeSelf());
    EXPECT_EQ(world.engine.FindObjectOfType<Snake>(true), nullptr) << "no second snake";
}

TEST(Player, BestLengthIsRewrittenOnlyWhenBeaten) {
    struct Case {
        int stored;  // -1: never stored
        int final;
        int expected;
        int saves;
    };
    // Only a strictly greater length is written: 101 beats 100, while a tie at 100 saves nothing.
    // With nothing stored, a final length of 0 is no record either, so the key stays absent.
    const std::vector<Case> cases = {
        {-1, 100, 100, 1}, {100, 100, 100, 0}, {100, 101, 101, 1}, {500, 120, 500, 0}, {-1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", final " + std::to_string(c.final));
        RunScene scene;
        Settings& s = scene.world.UseSettings();
        if (c.stored >= 0) s.SetInt("reachedScore", c.stored);
        // Cleared after the stored value is set, so the count covers the run alone.
        scene.world.saves = 0;
        Player* p = scene.StartRun();
        p->playerSnake->SetScore(c.final);
        p->playerSnake->Die(nullptr);
        // Read straight after Die with no frame in between, so the record has to be written within
        // that call. The default of -1 tells an absent key from a stored 0.
        EXPECT_EQ(s.GetInt("reachedScore", -1), c.expected);
        EXPECT_EQ(scene.world.saves, c.saves);
    }
}

TEST_F(PlayerTest, AFailedSaveDoesNotStopTheEndScreen) {
    Settings& s = world.UseSettings();
    world.failSaves = true;
    Player* p = StartRun();
    p->playerSnake->SetScore(140);
    p->playerSnake->Die(nullptr);
    // Longer than the half-second delay, so the screen must be open by now in spite of the failed
    // save.
    world.RunFor(0.6f);
    EXPECT_TRUE(s.SaveFailed());
    EXPECT_EQ(s.GetInt("reachedScore"), 140);  // kept in memory
    EXPECT_TRUE(screen->gameObject()->activeSelf());
    EXPECT_EQ(screen->finalScore, 140);
}

}  // namespace
}  // namespace coil
