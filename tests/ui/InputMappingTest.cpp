// What the player's keys, pad and fingers do to the joystick and the buttons, through the
// router the window loop feeds.
#include <cmath>
#include <vector>

#include "UiFixture.h"
#include "platform/ui/PointerRouter.h"

namespace coil {
namespace {

using test::UiFixture;

// The base fixture is constructed before the router, so engine already has its screen size and its
// scene when the router takes it. Tests feed the router and read the outcome from the stick and
// the counter.
class InputMappingTest : public UiFixture {
  protected:
    InputMappingTest() : router(engine) {}

    struct Step {
        PointerPhase change;
        Vec2 at;
        // Steps that leave out the id all belong to finger 0, so a drag is one finger throughout.
        int64_t id = 0;
    };
    // Sends the pointer events only and does not call Apply; a test that also sets keys or pad
    // must call it before reading the stick. Taps need no Apply, as they are counted from the
    // events alone.
    void Play(const std::vector<Step>& steps) {
        for (const Step& s : steps) router.Pointer(s.change, s.at, true, s.id);
    }

    PointerRouter router;
};

// One over the square root of two: two keys held together give (-1, 1), of length 1.414, which is
// scaled back to length 1 so that diagonals are no stronger than straight pushes.
constexpr float kDiagonal = 0.70710677f;

// The fixture's stick has a radius of 100, so a drag from x 300 to 350 reads 50 / 100 = 0.5. A
// drag from y 300 to 50 would read -2.5 and is held at -1. With the right key down, a finger 60
// above its start gives (0, 0.6): the key adds nothing.
TEST_F(InputMappingTest, KeysPadAndDragsGiveJoystickAxesAndExactlyZeroAtRestAndAfterRelease) {
    using C = PointerPhase;
    struct Case {
        const char* name;
        Vec2 keys;
        Vec2 pad;
        std::vector<Step> drag;  // ends with the finger still down
        Vec2 expected;
    };
    const Case cases[] = {
        {"nothing held", {0, 0}, {0, 0}, {}, {0, 0}},
        {"right key", {1, 0}, {0, 0}, {}, {1, 0}},
        {"left and up keys", {-1, 1}, {0, 0}, {}, {-kDiagonal, kDiagonal}},
        {"down key", {0, -1}, {0, 0}, {}, {0, -1}},
        {"pad half left", {0, 0}, {-0.5f, 0}, {}, {-0.5f, 0}},
        {"pad full tilt", {0, 0}, {0.6f, -0.8f}, {}, {0.6f, -0.8f}},
        {"keys win over the pad", {0, 1}, {1, 0}, {}, {0, 1}},
        {"drag right half the radius",
         {0, 0},
         {0, 0},
         {{C::Down, {300, 300}}, {C::Move, {350, 300}}},
         {0.5f, 0}},
        {"drag down past the rim", {0, 0}, {0, 0}, {{C::Down, {300, 300}}, {C::Move, {300, 50}}}, {0, -1}},
        {"drag back to the centre",
         {0, 0},
         {0, 0},
         {{C::Down, {300, 300}}, {C::Move, {380, 380}}, {C::Move, {300, 300}}},
         {0, 0}},
        {"a finger wins over keys",
         {1, 0},
         {0, 0},
         {{C::Down, {300, 300}}, {C::Move, {300, 360}}},
         {0, 0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        router.SetKeyAxes(c.keys);
        router.SetPadAxes(c.pad);
        Play(c.drag);
        router.Apply();
        EXPECT_NEAR(stick->horizontal(), c.expected.x, 1e-5f);
        EXPECT_NEAR(stick->vertical(), c.expected.y, 1e-5f);
        // The tolerance above would let a tiny leftover axis through, so cases that expect rest
        // are compared again without one.
        if (c.expected == Vec2(0.0f)) {
            EXPECT_EQ(stick->axes(), Vec2(0.0f)) << "exactly zero";
        }

        // Let go of everything: the next frame reads exactly zero.
        if (!c.drag.empty()) router.PointerUp(c.drag.back().at, true);
        // The router remembers key and pad axes between frames, and all cases share one router.
        // Both are zeroed before Apply so that nothing carries over into the next case.
        router.SetKeyAxes(Vec2(0.0f));
        router.SetPadAxes(Vec2(0.0f));
        router.Apply();
        EXPECT_EQ(stick->horizontal(), 0.0f);
        EXPECT_EQ(stick->vertical(), 0.0f);
        EXPECT_FALSE(stick->held());
    }
}

TEST_F(InputMappingTest, AButtonIsTappedOnceByDownAndUpOnItAndNotByAPressThatSlidesOff) {
    using C = PointerPhase;
    // This button covers x 260 to 460 and y 850 to 950, so (420, 930) is on it and (360, 700) is
    // off it.
    MakeButton({360, 900}, {200, 100});
    MakeButton({360, 150}, {200, 100});  // one in the joystick's part of the screen
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int taps;
    };
    // What counts is where the press starts and where it ends: leaving the button and coming back
    // to (360, 905) still taps, while a press that starts at (360, 700) does not, even if it lifts
    // on the button.
    const Case cases[] = {
        {"down and up on it", {{C::Down, {360, 900}}, {C::Up, {400, 920}}}, 1},
        {"moving about on it", {{C::Down, {300, 880}}, {C::Move, {420, 930}}, {C::Up, {420, 930}}}, 1},
        {"slides off before the lift",
         {{C::Down, {360, 900}}, {C::Move, {360, 700}}, {C::Up, {360, 700}}},
         0},
        {"comes down beside it and up on it", {{C::Down, {360, 700}}, {C::Up, {360, 900}}}, 0},
        {"slides off and back", {{C::Down, {360, 900}}, {C::Move, {360, 700}}, {C::Up, {360, 905}}}, 1},
        {"the low button", {{C::Down, {360, 150}}, {C::Up, {360, 150}}}, 1},
        {"another finger lifts elsewhere", {{C::Down, {360, 900}, 1}, {C::Up, {600, 1200}, 2}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter lives as long as the fixture, so each case starts its own count.
        counter->taps = 0;
        Play(c.steps);
        EXPECT_EQ(counter->taps, c.taps);
        EXPECT_FALSE(stick->held()) << "a press that starts on a button never steers";
        // The last case leaves finger 1 down on the button; cancelling drops such a press instead
        // of letting it outlive its case.
        router.Cancel();
    }
}

TEST_F(InputMappingTest, AFingerInTheLowerPartStartsTheFloatingJoystickWhereItWentDown) {
    struct Case {
        Vec2 down;
        bool steers;
    };
    // On the 1280 high screen the limit is 0.6 * 1280 = 768, and 768 itself still steers while 769
    // does not.
    const Case cases[] = {
        {{100, 80}, true},   {{650, 500}, true},   {{360, 768}, true},  // up to 0.6 of the height
        {{360, 769}, false}, {{100, 1200}, false}, {{600, 1000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.down.x << "," << c.down.y);
        router.PointerDown(c.down, true);
        // Moving 40 up on a radius of 100 gives the 0.4 expected below; y grows upwards.
        router.PointerMove(c.down + Vec2(0, 40), true);
        router.Apply();
        EXPECT_EQ(stick->held(), c.steers);
        if (c.steers) {
            EXPECT_EQ(stick->center(), c.down);
            EXPECT_NEAR(stick->vertical(), 0.4f, 1e-5f);
        } else {
            EXPECT_EQ(stick->axes(), Vec2(0.0f));
            // The steering cases run first, so this also shows that the stick's centre went back
            // to rest after the last of them floated it to (360, 768).
            EXPECT_EQ(stick->center(), kRest);
        }
        // Lifts the finger in both kinds of case, so the next case starts with none down.
        router.PointerUp(c.down, true);
    }
}

TEST_F(InputMappingTest, ASecondFingerNeitherMovesNorReleasesTheStickTheFirstHolds) {
    router.PointerDown({200, 200}, true, 1);
    router.PointerMove({250, 200}, true, 1);
    // This point is low enough to start the stick by itself, so it is the first finger's hold that
    // keeps the second out.
    router.PointerDown({500, 300}, true, 2);
    router.PointerMove({500, 100}, true, 2);
    EXPECT_EQ(stick->center(), Vec2(200, 200));
    EXPECT_NEAR(stick->horizontal(), 0.5f, 1e-5f);
    // The second finger lifts first: the stick must match the lift to the finger that holds it,
    // not let go at just any lift.
    router.PointerUp({500, 100}, true, 2);
    EXPECT_TRUE(stick->held());
    router.PointerUp({250, 200}, true, 1);
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(stick->axes(), Vec2(0.0f));
}

TEST_F(InputMappingTest, CancelLetsGoOfTheStickTheKeysAndAPendingTap) {
    MakeButton({360, 900}, {200, 100});
    // The test never sets these back to zero, so the zero axes at the end can only come from
    // Cancel; keys still remembered would make the last Apply give (1, 0).
    router.SetKeyAxes({1, 0});
    router.PointerDown({360, 900}, false);
    router.Cancel();
    // The lift lands on the button, where it would complete a tap had the press not been
    // cancelled.
    router.PointerUp({360, 900}, false);
    EXPECT_EQ(counter->taps, 0);
    router.PointerDown({300, 300}, true);
    router.PointerMove({340, 300}, true);
    router.Cancel();
    EXPECT_FALSE(stick->held());
    router.Apply();
    EXPECT_EQ(stick->axes(), Vec2(0.0f)) << "keys held at the cancel are forgotten";
    EXPECT_FALSE(InputSystem::IsPointerDown(InputDevice::Touchscreen)) << "the game sees the finger lift";
}

TEST_F(InputMappingTest, LeftHandedPlayMirrorsTheJoysticksRestingPlace) {
    struct Case {
        Vec2 screen;
        bool leftHanded;
        Vec2 rest;
    };
    // The place keeps its offset to the bottom centre (the joystick's anchor) on wider screens.
    const Case cases[] = {
        {{720, 1280}, false, kRest},
        {{720, 1280}, true, {220, 220}},
        {{2275, 1280}, false, {500 + 777.5f, 220}},
        {{2275, 1280}, true, {2275 - 500 - 777.5f, 220}},
        {{720, 1600}, true, {220, 220}},
    };
    // The bottom-centre anchor moves with half the extra width: (2275 - 720) / 2 = 777.5, so rest
    // x is 1277.5, or 2275 - 1277.5 = 997.5 when mirrored. Extra height leaves y at 220.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screen.x << "x" << c.screen.y << (c.leftHanded ? " left" : " right"));
        engine.screenSize = c.screen;
        router.leftHanded = c.leftHanded;
        router.Apply();
        router.Apply();  // placing is idempotent: it does not mirror back and forth
        EXPECT_NEAR(stick->restPosition.x, c.rest.x, 1e-3f);
        EXPECT_NEAR(stick->restPosition.y, c.rest.y, 1e-3f);
        // With no finger holding it, the stick is drawn from its resting place, so its centre must
        // follow each new placing.
        EXPECT_EQ(stick->center(), stick->restPosition);
    }
}

}  // namespace
}  // namespace coil
