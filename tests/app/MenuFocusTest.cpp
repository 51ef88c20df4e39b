// Menus by keyboard and pad, fed to the host driver headless: the focus moves over the controls
// of the screen on top, a press works the control as a tap would, and the pad's Start and B
// pause, resume and go back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/HostDriver.h"
#include "app/Session.h"
#include "app/SettingsScreen.h"
#include "flow/Player.h"
#include "flow/TapStart.h"
#include "hud/DeathScreen.h"
#include "hud/MonoTutorial.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiRect.h"
#include "snake/Snake.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

class MenuFocusTest : public ::testing::Test {
  protected:
    MenuFocusTest() {
        session = std::make_unique<Session>(Options{}, folder.Path());
        session->settings().SetInt("tutorialCompleted", 1);
        host = std::make_unique<HostDriver>(*session);
        ScreenMetrics screen;
        screen.pixels = {720, 1280};
        host->Fit(screen, UiFloors::DesktopWindow());
        Run(0.2f);
    }
    ~MenuFocusTest() override { engine().time().timeScale = 1; }
    Engine& engine() { return session->engine(); }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / 0.02f + 0.5f); i < n; ++i) host->Step();
    }
    void Keys(std::initializer_list<MenuKey> keys) {
        WindowEvents ev;
        ev.menuKeys = keys;
        host->Handle(ev);
        Run(0.04f);
    }
    void Back() {
        WindowEvents ev;
        ev.backPressed = true;
        host->Handle(ev);
    }
    std::string Focused() {
        const auto f = host->Focused();
        return f ? f->id : "";
    }
    std::set<std::string> Ids() {
        std::set<std::string> out;
        for (const FocusTarget& t : host->FocusTargets()) out.insert(t.id);
        return out;
    }

    test::TempFolder folder;
    std::unique_ptr<Session> session;
    std::unique_ptr<HostDriver> host;
};

struct Move {
    MenuKey key;
    const char* focused;  // afterwards
};

TEST_F(MenuFocusTest, StartScreenMovesInReadingOrderAndDirectionAndPressesAsATap) {
    // Gear at the top, the start control over the whole screen, four swatches in a row below.
    const std::vector<Move> moves = {
        {MenuKey::Down, "button/TapStart"},  // the first key shows the focus where the screen starts it
        {MenuKey::Down, "button/ChooseOcean"},
        {MenuKey::Right, "button/ChooseEmber"},
        {MenuKey::Right, "button/ChooseRoyal"},
        {MenuKey::Right, "button/ChooseRoyal"},  // the edge holds it
        {MenuKey::Next, "gear"},                 // Tab wraps to the top
        {MenuKey::Previous, "button/ChooseRoyal"},
        {MenuKey::Up, "button/TapStart"},
        {MenuKey::Next, "button/ChooseMint"},
    };
    for (const Move& m : moves) {
        Keys({m.key});
        EXPECT_EQ(Focused(), m.focused) << "after key " << static_cast<int>(m.key);
    }

    // A press is a tap at the control, in the step's input like any tap (so a recording has it).
    std::vector<StepPointer> seen;
    host->onStep = [&](const StepInput& in, uint64_t) {
        seen.insert(seen.end(), in.pointers.begin(), in.pointers.end());
    };
    Keys({MenuKey::Confirm});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].phase, PointerPhase::Down);
    EXPECT_EQ(seen[1].phase, PointerPhase::Up);
    EXPECT_EQ(seen[0].point, Vec2(120, 274));
    const TapStart* start = engine().FindObjectOfType<TapStart>();
    ASSERT_NE(start, nullptr);
    EXPECT_NE(start->forcedSnake, nullptr);  // Mint chosen
    // The swatches went with the choice: the focus is back on starting, and a press starts.
    EXPECT_EQ(Focused(), "button/TapStart");
    Keys({MenuKey::Confirm});
    EXPECT_NE(engine().FindObjectOfType<Player>(), nullptr);
}

TEST_F(MenuFocusTest, ArrowsSteerInARunAndThePadWorksPauseAndSettings) {
    Keys({MenuKey::Confirm});
    Keys({MenuKey::Confirm});  // starts the run
    ASSERT_NE(engine().FindObjectOfType<Player>(), nullptr);
    ASSERT_FALSE(host->MenuMode());
    Keys({MenuKey::Left, MenuKey::Up});
    EXPECT_EQ(Focused(), "");  // nothing to focus: arrows are steering

    const size_t leftHanded = static_cast<size_t>(SettingsScreen::Control::LeftHanded);
    const size_t haptics = static_cast<size_t>(SettingsScreen::Control::Haptics);
    const size_t done = static_cast<size_t>(SettingsScreen::Control::Done);
    const std::vector<Move> moves = {
        {MenuKey::Pause, "pause/resume"},  // Start pauses; the focus starts on resuming
        {MenuKey::Down, "pause/settings"},
        {MenuKey::Confirm, ""},  // opens the settings; checked below
    };
    for (const Move& m : moves) {
        Keys({m.key});
        if (*m.focused) EXPECT_EQ(Focused(), m.focused);
    }
    ASSERT_TRUE(host->settingsScreen().open());
    EXPECT_EQ(Focused(), "settings/" + std::to_string(leftHanded));
    Keys({MenuKey::Confirm});
    EXPECT_TRUE(host->settingsScreen().values().leftHanded);
    Keys({MenuKey::Down});
    EXPECT_EQ(Focused(), "settings/" + std::to_string(haptics));
    Keys({MenuKey::Previous});
    EXPECT_EQ(Focused(), "settings/" + std::to_string(leftHanded));
    Keys({MenuKey::Previous});  // wraps to the bottom
    EXPECT_EQ(Focused(), "settings/" + std::to_string(done));

    Back();  // B closes the settings and leaves the game paused
    EXPECT_FALSE(host->settingsScreen().open());
    EXPECT_TRUE(host->pause().paused());
    Keys({MenuKey::Pause});
    EXPECT_FALSE(host->Halted());

    // Start from the settings goes straight back to the game.
    Keys({MenuKey::Pause, MenuKey::Down, MenuKey::Confirm});
    ASSERT_TRUE(host->settingsScreen().open());
    Keys({MenuKey::Pause});
    EXPECT_FALSE(host->Halted());
}

TEST_F(MenuFocusTest, EndScreenOffersRetryThenWatch) {
    engine().FindObjectOfType<TapStart>()->Activate();
    Run(0.5f);
    Player* player = engine().FindObjectOfType<Player>();
    ASSERT_TRUE(player != nullptr && player->playerSnake);
    player->playerSnake->Die(nullptr);
    Run(3.0f);
    ASSERT_TRUE(host->settingsScreen().EndScreenUp());
    EXPECT_EQ(Ids(), (std::set<std::string>{"button/Retry", "button/Watch"}));
    const std::vector<Move> moves = {
        {MenuKey::Right, "button/Retry"}, {MenuKey::Right, "button/Watch"}, {MenuKey::Left, "button/Retry"},
        {MenuKey::Next, "button/Watch"},  {MenuKey::Next, "button/Retry"},
    };
    for (const Move& m : moves) {
        Keys({m.key});
        EXPECT_EQ(Focused(), m.focused);
    }
    Keys({MenuKey::Confirm});
    Run(0.5f);
    EXPECT_FALSE(host->settingsScreen().EndScreenUp());  // a new run
}

TEST(MenuFocusTutorialTest, AKeyOrPadPressGoesOnFromATutorialStage) {
    test::TempFolder folder;
    Session session(Options{}, folder.Path());  // a fresh folder opens on the tutorial
    HostDriver host(session);
    ScreenMetrics screen;
    screen.pixels = {720, 1280};
    host.Fit(screen, UiFloors::DesktopWindow());
    const auto run = [&](float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / 0.02f + 0.5f); i < n; ++i) host.Step();
    };
    run(0.2f);
    MonoTutorial* tutorial = session.engine().FindObjectOfType<MonoTutorial>();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(tutorial->foodText && tutorial->foodText->gameObject()->activeSelf()) << "the food stage";
    ASSERT_TRUE(host.MenuMode()) << "the stage holds the game: arrows move the focus";
    for (int press = 0; press < 2; ++press) {  // the first shows the focus, the second presses
        WindowEvents ev;
        ev.menuKeys = {MenuKey::Confirm};
        host.Handle(ev);
        run(0.04f);
    }
    EXPECT_FALSE(tutorial->foodText->gameObject()->activeSelf()) << "the food stage went on";
    session.engine().time().timeScale = 1;
}

float Luminance(const Color& c) {
    const auto lin = [](float v) {
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

TEST_F(MenuFocusTest, TheRingStandsOutOnAnyBackgroundAndAPointerHidesIt) {
    const auto ringRects = [&] {
        DrawList list;
        host->BuildFrame(list, false);
        int light = 0, dark = 0;
        for (const auto& item : list.ui)
            if (!item.isText) {
                light += item.rect.color == MenuFocus::kRingLight;
                dark += item.rect.color == MenuFocus::kRingDark;
            }
        return std::pair{light, dark};
    };
    EXPECT_EQ(ringRects(), (std::pair{0, 0}));
    Keys({MenuKey::Next});
    EXPECT_EQ(ringRects(), (std::pair{4, 4}));
    // One of its two bands is at least 3:1 against whatever is behind it, black to white.
    for (float grey = 0.0f; grey <= 1.0f; grey += 0.05f) {
        const float bg = Luminance({grey, grey, grey, 1});
        const auto ratio = [&](const Color& c) {
            const float l = Luminance(c);
            return (std::max(l, bg) + 0.05f) / (std::min(l, bg) + 0.05f);
        };
        EXPECT_GE(std::max(ratio(MenuFocus::kRingLight), ratio(MenuFocus::kRingDark)), 3.0f) << grey;
    }
    WindowEvents ev;
    ev.pointers.push_back({PointerPhase::Move, {10, 10}, 0, false});
    host->Handle(ev);
    EXPECT_EQ(ringRects(), (std::pair{0, 0}));
}

}  // namespace
}  // namespace coil
