// The game's bindings: keys rebound stay rebound through the settings file, a damaged entry
// gives the defaults with one line, and a rebound key is what steers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameControls.h"
#include "app/HostDriver.h"
#include "app/Session.h"
#include "platform/settings/Settings.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

using Action = GameControls::Action;

TEST(GameControls, ARebindingIsSavedReloadedAndADamagedEntryGivesTheDefaults) {
    test::TempFolder folder;
    // Both Settings objects below open this one file, so what the second pair reads can only have
    // come from disk.
    const auto file = folder.Path() / "settings.json";
    {
        Settings settings(file);
        GameControls controls;
        EXPECT_EQ(controls.KeysLabel(Action::Left), "Left, A");
        EXPECT_EQ(controls.KeysLabel(Action::Pause), "none");
        // Rebind replaces the action's whole list: Left goes from "Left, A" to just "J", it does
        // not gain a third key.
        ASSERT_TRUE(controls.Rebind(Action::Left, "<Keyboard>/KeyJ"));
        // This has to follow the Left rebinding: KeyA is one of Left's default keys and is free
        // only once Left has moved to J.
        ASSERT_TRUE(controls.Rebind(Action::Pause, "<Keyboard>/KeyA"));  // A leaves nothing else
        EXPECT_FALSE(controls.Rebind(Action::Up, "<Gamepad>/buttonSouth")) << "keys only";
        controls.Save(settings);
        // The write may still be pending when Save returns, so wait for it, five seconds at most,
        // before another Settings reads the file.
        ASSERT_TRUE(settings.WaitForPendingSave(std::chrono::seconds(5)));
    }
    std::vector<std::string> lines;
    const auto log = [&](const std::string& line) { lines.push_back(line); };
    {
        Settings settings(file);
        GameControls controls;
        controls.Load(settings, log);
        EXPECT_EQ(controls.KeysLabel(Action::Left), "J");
        EXPECT_EQ(controls.KeysLabel(Action::Pause), "A");
        // An action nobody rebound must come back with its full default list, not empty and not
        // cut to one key.
        EXPECT_EQ(controls.KeysLabel(Action::Confirm), "Enter, Space, Pad Enter");
        EXPECT_TRUE(lines.empty());
    }
    // Each way an entry goes bad: every key back at its default, said once.
    const struct {
        // The entry to overwrite, and also the text the logged line must contain.
        const char* key;
        int value;
    } damaged[] = {{"keyLeft0", 999}, {"keyLeft1", -4}, {"keysVersion", 7}, {"keyBack0", 43 * 1000}};
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.key);
        Settings settings{std::filesystem::path()};  // in memory only
        GameControls controls;
        // K is a valid change, saved undamaged. Up showing "Up, W" at the end proves that one bad
        // entry discards the good ones too, not just itself.
        ASSERT_TRUE(controls.Rebind(Action::Up, "<Keyboard>/KeyK"));  // Load forgets it
        // Save writes a complete set of entries first, so the SetInt after it leaves exactly one
        // of them wrong.
        controls.Save(settings);
        settings.SetInt(d.key, d.value);
        // The log lambda appends to a vector shared by all the cases; without the clear the count
        // below would include earlier ones.
        lines.clear();
        controls.Load(settings, log);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(d.key), std::string::npos) << lines[0];
        EXPECT_EQ(controls.KeysLabel(Action::Left), "Left, A");
        EXPECT_EQ(controls.KeysLabel(Action::Up), "Up, W");
    }
}

TEST(GameControls, ARemovedEntryGivesTheDefaults) {
    test::TempFolder folder;
    Settings settings(folder.Path() / "settings.json");
    GameControls controls;
    // The controls hold a non-default key before Load, so "Down, S" at the end shows that Load
    // resets them and doesn't merely leave them alone.
    controls.Rebind(Action::Down, "<Keyboard>/KeyM");
    controls.Save(settings);
    Settings partial(folder.Path() / "other.json");
    // With the version right, the missing key entries are the only thing left for Load to object
    // to.
    partial.SetInt("keysVersion", GameControls::kSettingsVersion);  // and nothing else
    std::vector<std::string> lines;
    controls.Load(partial, [&](const std::string& line) { lines.push_back(line); });
    // However many entries are missing, the log gets one line, not one for each.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(controls.KeysLabel(Action::Down), "Down, S");
}

// Feeds raw key events to a real session and catches the axes each step hands to the game, so a
// binding is judged by its steering and not by its label.
class ReboundSteering : public ::testing::Test {
  protected:
    ReboundSteering() : session(Options{}, folder.Path()), host(session) {
        ScreenMetrics screen;
        screen.pixels = {720, 1280};
        host.Fit(screen, UiFloors::DesktopWindow());
        host.onStep = [this](const StepInput& in, uint64_t) { axes.push_back(in.keyAxes); };
    }
    // One poll with these keys, then one step: the step's key axes.
    Vec2 Poll(std::vector<ControlEvent> controls) {
        WindowEvents ev;
        ev.controls = std::move(controls);
        host.Handle(ev);
        // Drop the axes of earlier polls so that back() can only be from the step below.
        axes.clear();
        host.Step();
        // If no step ran, 99 comes back: far outside the -1 to 1 of an axis, so each comparison
        // fails instead of matching a stale value.
        return axes.empty() ? Vec2(99.0f) : axes.back();
    }
    // Members are built in this order: the session needs the folder's path and the host needs the
    // session, so the order must stay.
    test::TempFolder folder;
    Session session;
    HostDriver host;
    std::vector<Vec2> axes;
};

// Events carry changes only, so a key stays down across polls until its release is sent. Each
// expectation depends on the polls before it.
TEST_F(ReboundSteering, TheNewKeySteersAndTheOldOneNoLonger) {
    EXPECT_EQ(Poll({{"<Keyboard>/KeyA", true}}), Vec2(-1, 0));
    EXPECT_EQ(Poll({{"<Keyboard>/ArrowLeft", true}, {"<Keyboard>/KeyA", false}}), Vec2(-1, 0))
        << "either key holds it";
    // ArrowLeft is still down from the poll before, which gives x = -1; ArrowUp adds y = +1.
    EXPECT_EQ(Poll({{"<Keyboard>/ArrowUp", true}}), Vec2(-1, 1));
    EXPECT_EQ(Poll({{"<Keyboard>/ArrowLeft", false}, {"<Keyboard>/ArrowUp", false}}), Vec2(0, 0));

    ASSERT_TRUE(host.controls().Rebind(Action::Left, "<Keyboard>/KeyJ"));
    EXPECT_EQ(Poll({{"<Keyboard>/KeyJ", true}}), Vec2(-1, 0));
    // J's release and A's press arrive together. If A still steered left, x would stay -1.
    EXPECT_EQ(Poll({{"<Keyboard>/KeyJ", false}, {"<Keyboard>/KeyA", true}}), Vec2(0, 0));
    // Now both old default keys are down, A since the last poll, and the axes are still zero.
    EXPECT_EQ(Poll({{"<Keyboard>/ArrowLeft", true}}), Vec2(0, 0));
}

TEST_F(ReboundSteering, TheControlsPageWaitsForAKeyEscapeCancelsAndTheKeyIsSaved) {
    using C = SettingsScreen::Control;
    SettingsScreen& screen = host.settingsScreen();
    const auto tap = [&](C c) {
        // The layout is in logical UI units while pointer events are in drawable pixels, hence the
        // scale. It is asked for again on each tap, because the page may have changed since the
        // last one.
        const Vec2 at = screen.LayoutFor(host.ui().logical)[c].center * host.ui().scale;
        WindowEvents ev;
        ev.pointers = {{PointerPhase::Down, at, 1, true}, {PointerPhase::Up, at, 1, true}};
        host.Handle(ev);
    };
    const auto key = [&](const char* path) {
        WindowEvents ev;
        // Press and release arrive in one batch, so no key is left held for the next call.
        ev.controls = {{path, true}, {path, false}};
        host.Handle(ev);
    };
    screen.Open();
    tap(C::Controls);
    ASSERT_EQ(screen.page(), SettingsScreen::Page::Controls);
    tap(C::BindLeft);
    ASSERT_TRUE(screen.AwaitingKey());
    key("<Gamepad>/buttonSouth");  // not a key: still waiting
    EXPECT_TRUE(screen.AwaitingKey());
    key("<Keyboard>/Escape");
    EXPECT_FALSE(screen.AwaitingKey());
    EXPECT_EQ(screen.page(), SettingsScreen::Page::Controls) << "Escape only stopped the wait";
    EXPECT_EQ(host.controls().KeysLabel(Action::Left), "Left, A");

    tap(C::BindLeft);
    key("<Keyboard>/KeyJ");
    EXPECT_FALSE(screen.AwaitingKey());
    EXPECT_EQ(host.controls().KeysLabel(Action::Left), "J");
    EXPECT_EQ(session.settings().GetInt("keyLeft0"), 13) << "J's usage id, saved at once";
    EXPECT_TRUE(screen.open()) << "the key went to the page only";

    key("<Keyboard>/Escape");  // the page, then the screen
    EXPECT_EQ(screen.page(), SettingsScreen::Page::Main);
    tap(C::Done);
    EXPECT_FALSE(screen.open());
}

}  // namespace
}  // namespace coil
