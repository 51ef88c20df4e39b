// Input translation: SDL events pushed into a real window's queue come out as WindowEvents.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/Window.h"

namespace coil {
namespace {

// The dead zone works on the stick's length and stretches what remains over the full range: with
// 0.2, a tilt of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5. A tilt of exactly 0.2 still counts as rest,
// and the corner (1, 1) comes out with length one, not 1.41.
TEST(StickDeadZone, RestIsExactlyZeroAndFullTiltReachesOne) {
    struct Case {
        glm::vec2 raw;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},   {{0.1f, -0.1f}, {0, 0}}, {{0.2f, 0}, {0, 0}},          {{1, 0}, {1, 0}},
        {{0, -1}, {0, -1}}, {{0.6f, 0}, {0.5f, 0}},  {{1, 1}, {0.7071f, 0.7071f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 out = ApplyStickDeadZone(c.raw, 0.2f);
        EXPECT_NEAR(out.x, c.expected.x, 1e-4f) << c.raw.x << "," << c.raw.y;
        EXPECT_NEAR(out.y, c.expected.y, 1e-4f) << c.raw.x << "," << c.raw.y;
        if (c.expected == glm::vec2(0, 0)) {
            // The tolerance above would let a tiny drift through, so rest is compared again
            // without one.
            EXPECT_EQ(out, glm::vec2(0, 0)) << "exactly zero";
        }
    }
}

class WindowEventsTest : public ::testing::Test {
  protected:
    // Each test gets a window of its own, so held keys and fingers cannot leak from one test into
    // the next. A skip here also keeps the test's body from running.
    void SetUp() override {
        std::string why;
        if (!SdlWindow::DisplayAvailable(why)) GTEST_SKIP() << why;
        WindowOptions options;
        options.width = 200;
        options.height = 300;
        options.hidden = true;
        options.msaaSamples = 0;
        std::string error;
        ASSERT_TRUE(window_.Create(options, error)) << error;
        // Creating a window queues events of its own. They are polled away here, so that the first
        // poll of a test reports what the test pushed.
        WindowEvents drained;
        window_.PollEvents(drained);
        size_ = window_.DrawableSize();
    }

    // SDL copies the event into its queue and returns 1 when it was added; 0 would mean an event
    // filter dropped it. A failed assertion leaves only this helper, and the test goes on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Only the scancode is set and the keycode stays zero, so these tests hold only while keys are
    // translated by their physical position.
    static SDL_Event Key(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        return e;
    }
    // SDL gives finger positions as fractions of the window from its top left corner, unlike the
    // mouse, which comes in whole window units.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Mouse(Uint32 type, Uint32 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    SdlWindow window_;
    glm::ivec2 size_{0, 0};
};

// Six events go in and four pointers come out. The order of the pushes matters: the finger has to
// go down before its motion counts, and the mouse copy follows the touch it repeats.
TEST_F(WindowEventsTest, TouchesAndMouseArriveInDrawablePixelsFromBottomLeft) {
    Push(Finger(SDL_FINGERDOWN, 3, 0.25f, 0.25f));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 50, 75));  // SDL's copy of the touch
    Push(Finger(SDL_FINGERMOTION, 3, 0.5f, 0.5f));
    Push(Finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f));  // never went down: dropped
    Push(Finger(SDL_FINGERUP, 3, 0.5f, 1.0f));
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 0, 10, 0));
    WindowEvents ev;
    EXPECT_TRUE(window_.PollEvents(ev));

    const glm::vec2 s(size_);
    ASSERT_EQ(ev.pointers.size(), 4u);
    EXPECT_EQ(ev.pointers[0].phase, PointerPhase::Down);
    EXPECT_TRUE(ev.pointers[0].isTouch);
    EXPECT_EQ(ev.pointers[0].id, 3);
    EXPECT_FLOAT_EQ(ev.pointers[0].position.x, 0.25f * s.x);
    // The y axis is turned over: a quarter of the way down from the top is three quarters of the
    // way up from the bottom.
    EXPECT_FLOAT_EQ(ev.pointers[0].position.y, 0.75f * s.y);
    EXPECT_EQ(ev.pointers[1].phase, PointerPhase::Move);
    EXPECT_EQ(ev.pointers[2].phase, PointerPhase::Up);
    EXPECT_FLOAT_EQ(ev.pointers[2].position.y, 0.0f);
    EXPECT_EQ(ev.pointers[3].phase, PointerPhase::Down);
    EXPECT_FALSE(ev.pointers[3].isTouch);
    EXPECT_FLOAT_EQ(ev.pointers[3].position.y, s.y) << "top row of the window is the drawable's height";
    EXPECT_EQ(ev.drawableWidth, size_.x);
    EXPECT_EQ(ev.drawableHeight, size_.y);
}

// One `WindowEvents` is reused for all polls, so the test also checks that a poll replaces the
// previous results and does not add to them. The window remembers held keys between polls, which
// the later steps build on.
TEST_F(WindowEventsTest, KeysArriveAsControlsAndQuit) {
    WindowEvents ev;
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_UP));
    SDL_Event repeat = Key(SDL_KEYDOWN, SDL_SCANCODE_UP);
    repeat.key.repeat = 1;
    Push(repeat);
    Push(Key(SDL_KEYUP, SDL_SCANCODE_A));
    Push(Key(SDL_KEYUP, SDL_SCANCODE_J));  // went down while another window had the focus
    window_.PollEvents(ev);
    // The two flags are pressed and repeated. The release of J is missing from the list because no
    // press of it came before.
    EXPECT_EQ(ev.controls, (std::vector<ControlEvent>{{"<Keyboard>/KeyA", true, false},
                                                      {"<Keyboard>/ArrowUp", true, false},
                                                      {"<Keyboard>/ArrowUp", true, true},
                                                      {"<Keyboard>/KeyA", false, false}}));
    EXPECT_EQ(ev.keyAxes, glm::vec2(0, 0)) << "what keys mean is the bindings' business";
    EXPECT_TRUE(ev.menuKeys.empty());
    EXPECT_FALSE(ev.backPressed);

    // At this point A has been released and only the up arrow is still down, so exactly one
    // release is expected, without any key-up event from SDL.
    SDL_Event away{};
    away.type = SDL_APP_WILLENTERBACKGROUND;
    Push(away);
    window_.PollEvents(ev);
    EXPECT_EQ(ev.controls, (std::vector<ControlEvent>{{"<Keyboard>/ArrowUp", false, false}}))
        << "a key held when the app leaves the screen is let go";

    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    window_.PollEvents(ev);
    EXPECT_EQ(ev.controls, (std::vector<ControlEvent>{{"<Keyboard>/Escape", true, false}}));
    window_.PollEvents(ev);
    EXPECT_TRUE(ev.controls.empty()) << "a press is reported once";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // The return value turns false on a quit request; the caller's loop can end on it, and the
    // flag says why.
    EXPECT_FALSE(window_.PollEvents(ev));
    EXPECT_TRUE(ev.quitRequested);
}

// Tab and F11 are taken out of the control stream and reported in fields of their own, while Enter
// passes through as a control. Letting go of Tab moves nothing, so three Tab events give two focus
// steps.
TEST_F(WindowEventsTest, TabMovesTheFocusAndF11AsksForFullScreen) {
    SDL_Event shiftTab = Key(SDL_KEYDOWN, SDL_SCANCODE_TAB);
    shiftTab.key.keysym.mod = KMOD_LSHIFT;
    for (const SDL_Event& e : {Key(SDL_KEYDOWN, SDL_SCANCODE_TAB), shiftTab, Key(SDL_KEYUP, SDL_SCANCODE_TAB),
                               Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), Key(SDL_KEYDOWN, SDL_SCANCODE_F11)})
        Push(e);
    WindowEvents ev;
    window_.PollEvents(ev);
    EXPECT_EQ(ev.menuKeys, (std::vector<MenuKey>{MenuKey::Next, MenuKey::Previous}));
    EXPECT_EQ(ev.controls, (std::vector<ControlEvent>{{"<Keyboard>/Enter", true, false}}));
    EXPECT_TRUE(ev.fullscreenToggled);
    // An empty poll must clear both fields, or a single press would move the focus or switch the
    // screen mode again every frame.
    window_.PollEvents(ev);
    EXPECT_TRUE(ev.menuKeys.empty());
    EXPECT_FALSE(ev.fullscreenToggled);
}

// The smaller of the two axis ratios wins: 1440 / 720 = 2 against 1280 / 1280 = 1 gives 1. A zero
// size on either side falls back to 1, and 100000 / 10 is capped at 8. The expected ratios are
// exact in binary, so plain equality works.
TEST(PixelsPerPoint, FromTheDrawableAndTheWindowsPoints) {
    const struct {
        glm::ivec2 drawable, points;
        float ratio;
    } cases[] = {
        {{1440, 2560}, {720, 1280}, 2.0f},  // a scaled HiDPI output
        {{720, 1280}, {720, 1280}, 1.0f},  {{1080, 1920}, {720, 1280}, 1.5f},
        {{1440, 1280}, {720, 1280}, 1.0f},  // mid-resize: the smaller side
        {{0, 0}, {720, 1280}, 1.0f},        // not yet known
        {{720, 1280}, {0, 0}, 1.0f},       {{100000, 100000}, {10, 10}, 8.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(SdlWindow::PixelsPerPoint(c.drawable, c.points), c.ratio);
}

}  // namespace
}  // namespace coil
