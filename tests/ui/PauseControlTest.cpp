// Pausing the window loop: the engine is simply not advanced, taps while paused belong to the
// pause control, and the game's own time scale is left alone.
#include "UiFixture.h"
#include "platform/ui/PauseControl.h"
#include "platform/ui/PointerRouter.h"

namespace coil {
namespace {

using test::UiFixture;

class PauseControlTest : public UiFixture {
  public:  // the case table below drives the fixture from plain functions
    PauseControlTest() : router(engine) { engine.time().fixedDeltaTime = 0.02f; }

    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) pause.Advance(engine, dt);
    }
    void Press(PointerPhase change, Vec2 at, int64_t id = 0) {
        pause.Route(router, change, at, kScreen, true, id);
    }
    void Tap(Vec2 at) {
        Press(PointerPhase::Down, at);
        Press(PointerPhase::Up, at);
    }
    Vec2 PauseButton() const { return pause.ButtonCenter(kScreen); }

    PauseControl pause;
    PointerRouter router;
};

TEST_F(PauseControlTest, EveryWayOfPausingStopsFixedStepsAndResumingGoesOnFromThere) {
    struct Case {
        const char* name;
        void (*pause)(PauseControlTest&);
    };
    const Case cases[] = {
        {"pause button", [](PauseControlTest& t) { t.Tap(t.PauseButton()); }},
        {"Escape / back", [](PauseControlTest& t) { t.pause.Toggle(); }},
        {"focus lost", [](PauseControlTest& t) { t.pause.Pause(PauseControl::Reason::FocusLost); }},
        {"background", [](PauseControlTest& t) { t.pause.Pause(PauseControl::Reason::Background); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frames(10);
        const long long steps = engine.time().fixedStepCount;
        const float time = engine.time().time;
        const int updates = counter->updates;
        c.pause(*this);
        ASSERT_TRUE(pause.paused());

        for (int i = 0; i < 50; ++i) EXPECT_FALSE(pause.Advance(engine, 0.1f));
        EXPECT_EQ(engine.time().fixedStepCount, steps);
        EXPECT_EQ(engine.time().time, time);
        EXPECT_EQ(counter->updates, updates);

        Tap({360, 900});
        ASSERT_FALSE(pause.paused());
        // However long the frame that saw the resume took, the game picks up one step later.
        EXPECT_TRUE(pause.Advance(engine, 0.1f));
        EXPECT_EQ(engine.time().fixedStepCount, steps + 1);
        EXPECT_NEAR(engine.time().time, time + 0.02f, 1e-5f);
        Frames(5);
        EXPECT_EQ(engine.time().fixedStepCount, steps + 6);
    }
}

TEST_F(PauseControlTest, TheGamesOwnTimeScaleSurvivesPauseAndResume) {
    for (float scale : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(scale);
        engine.time().timeScale = scale;  // e.g. 0 while a tutorial stage is up
        Frames(3);
        pause.Pause(PauseControl::Reason::FocusLost);
        Frames(3);
        EXPECT_EQ(engine.time().timeScale, scale) << "while paused";
        Tap({100, 100});
        Frames(3);
        EXPECT_EQ(engine.time().timeScale, scale) << "after resuming";
    }
    // Frozen by the game, the frame still runs its updates; paused, it does not.
    engine.time().timeScale = 0.0f;
    const long long steps = engine.time().fixedStepCount;
    int updates = counter->updates;
    Frames(4);
    EXPECT_EQ(engine.time().fixedStepCount, steps);
    EXPECT_EQ(counter->updates, updates + 4);
    pause.Toggle();
    updates = counter->updates;
    Frames(4);
    EXPECT_EQ(counter->updates, updates);
}

TEST_F(PauseControlTest, ATapWhilePausedResumesAndDoesNotReachTheGame) {
    MakeButton({360, 640}, {720, 1280});  // a full-screen "tap to start"
    pause.Pause(PauseControl::Reason::Player);
    Tap({360, 640});
    EXPECT_FALSE(pause.paused());
    EXPECT_EQ(counter->taps, 0);
    Tap({360, 640});
    EXPECT_EQ(counter->taps, 1) << "the next tap is the game's";

    // Nor does the resuming finger steer when it lands in the joystick's part of the screen.
    pause.Pause(PauseControl::Reason::Player);
    Press(PointerPhase::Down, {200, 200});
    Press(PointerPhase::Move, {260, 200});
    EXPECT_FALSE(stick->held());
    Press(PointerPhase::Up, {260, 200});
    EXPECT_FALSE(pause.paused());
    EXPECT_EQ(stick->axes(), Vec2(0.0f));
    EXPECT_EQ(counter->taps, 1);
}

TEST_F(PauseControlTest, AFingerDownWhenTheGamePausesIsLetGoAndItsLiftDoesNotResume) {
    Press(PointerPhase::Down, {300, 300});
    Press(PointerPhase::Move, {350, 300});
    ASSERT_TRUE(stick->held());
    pause.Pause(PauseControl::Reason::FocusLost);
    Press(PointerPhase::Move, {400, 300});
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(stick->axes(), Vec2(0.0f));
    Press(PointerPhase::Up, {400, 300});  // what the window reports for a finger lost with the focus
    EXPECT_TRUE(pause.paused());
    Tap({400, 300});
    EXPECT_FALSE(pause.paused());
}

TEST_F(PauseControlTest, ThePauseButtonIsAButtonThatTheGameBeneathNeverSees) {
    MakeButton(PauseButton(), {200, 200});
    // Down and up on it pauses; the game's button under it gets nothing.
    Tap(PauseButton());
    EXPECT_TRUE(pause.paused());
    Tap({360, 640});
    ASSERT_FALSE(pause.paused());

    // A press that slides off lets it go, and still is not the game's.
    Press(PointerPhase::Down, PauseButton());
    Press(PointerPhase::Move, PauseButton() + Vec2(120, 0));
    Press(PointerPhase::Up, PauseButton() + Vec2(120, 0));
    EXPECT_FALSE(pause.paused());
    EXPECT_EQ(counter->taps, 0);
    EXPECT_TRUE(pause.InButton(PauseButton() + Vec2(pause.buttonSize * 0.5f), kScreen)) << "edges count";
}

TEST_F(PauseControlTest, PausedScreenAsksForATapAndTheButtonIsDrawnEitherWay) {
    DrawList list;
    pause.AddUi(list, kScreen);
    const size_t running = list.ui.size();
    EXPECT_GT(running, 0u);
    for (const auto& item : list.ui) EXPECT_FALSE(item.isText);
    list.Clear();
    pause.words = {"Paused", "Tap to resume", "Settings"};
    pause.Toggle();
    pause.AddUi(list, kScreen);
    bool asks = false;
    for (const auto& item : list.ui)
        if (item.isText && item.text.text == pause.words.resume) asks = true;
    EXPECT_TRUE(asks);
}

}  // namespace
}  // namespace coil
