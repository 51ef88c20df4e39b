// The settings screen in front of the pause control: what each control saves and applies, what
// a damaged or hand-edited file gives, that no tap reaches the game and the game stands still
// while the screen is open, and that its layout fits every screen with big enough controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/SettingsScreen.h"
#include "flow/TapStart.h"
#include "hud/DeathScreen.h"
#include "platform/settings/Settings.h"
#include "support/TempFolder.h"
#include "ui/UiFixture.h"

namespace coil {
namespace {

using C = SettingsScreen::Control;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Holds the real router, pause control and settings file around one SettingsScreen. Pointer events
// enter through the screen's Route, which takes them for itself or lets them through to the
// router; counter->taps tells which. The callbacks write into lines, applied and volumes, so a
// test can compare what was logged, handed on and saved.
class SettingsScreenTest : public test::UiFixture {
  protected:
    SettingsScreenTest() : router(engine) {
        // The same length as the step that Frames and the tests pass to Advance, so one Advance of
        // a running game is expected to add exactly one fixed step.
        engine.time().fixedDeltaTime = 0.02f;
        // Stands in for the start screen: a tap anywhere on it is the game's.
        MakeButton(kScreen * 0.5f, kScreen);
        startObject = engine.CreateGameObject("TapStart");
        startObject->AddComponent<TapStart>();
    }

    // A fresh screen on the folder's file, as the game builds it at start.
    SettingsScreen& Screen() {
        // The old screen was built on the old Settings, so it goes first. Of the records only
        // volumes starts afresh here; lines and applied run on from one screen to the next, and a
        // test that counts them after several calls must clear them itself.
        screen.reset();
        volumes.clear();
        settings = std::make_unique<Settings>(File(), [this](const std::string& l) { lines.push_back(l); });
        screen = std::make_unique<SettingsScreen>(engine, *settings, pause,
                                                  [this](const std::string& l) { lines.push_back(l); });
        // Set after construction, so applied and volumes hold nothing from the constructor. The
        // log callback is passed in, so what is said while the file is read does land in lines.
        screen->onChanged = [this](const SettingsValues& v) { applied.push_back(v); };
        screen->onVolumeChanged = [this](int v) { volumes.push_back(v); };
        return *screen;
    }
    std::filesystem::path File() const { return folder.Path() / "settings.json"; }
    // What a fresh start reads back from the file.
    SettingsValues Reread() const {
        // A second Settings on the same path sees just what has reached the disk, not what the
        // screen holds in memory. Its log callbacks drop their text, so a reread never adds to
        // lines.
        Settings again(File(), [](const std::string&) {});
        return ReadSettingsValues(again, [](const std::string&) {});
    }

    void Press(PointerPhase change, Vec2 at, int64_t id = 0) {
        screen->Route(router, change, at, kScreen, true, id);
    }
    void Tap(Vec2 at) {
        Press(PointerPhase::Down, at);
        Press(PointerPhase::Up, at);
    }
    // The layout is asked for anew on each call, because it changes with the page and with the
    // values. The screen must exist, so Screen() comes first.
    Vec2 At(C c) const { return screen->LayoutFor(kScreen)[c].center; }
    Vec2 Gear() const { return screen->GearBox(kScreen).center; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) screen->Advance(0.02f);
    }

    // Members are destroyed in reverse order: the screen goes before the Settings, router and
    // pause control it uses, and the folder goes last, after everything that works on its file.
    TempFolder folder;
    PointerRouter router;
    PauseControl pause;
    // The object carrying TapStart. The gear is shown while it is there and active; tests destroy
    // or deactivate it to stand for a run that has begun.
    GameObject* startObject = nullptr;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SettingsScreen> screen;
    std::vector<std::string> lines;
    std::vector<SettingsValues> applied;
    std::vector<int> volumes;
};

// Each row starts from its own file, presses one control once, and checks the same expected values
// in five places: the screen, the engine, the file, onChanged and, for the volume,
// onVolumeChanged.
TEST_F(SettingsScreenTest, EachControlSavesItsEntryAndHandsTheValuesOn) {
    struct Case {
        const char* name;
        C control;
        // May lie outside 0..1: -0.05 is a press just off the left end of the track, which must
        // still count as the bar and give 0. 0.33 gives 30, as the bar moves in tens.
        float barAt;  // for the bar: where along it, 0..1
        // Filled in member order, and members left off the end keep their defaults. A new member
        // therefore belongs at the end of SettingsValues, or these rows shift.
        SettingsValues expected;
    };
    // The defaults, so a row spells out just what its control changes. The volume rows rest on a
    // default of 80 and steps of 10: 70 and 90.
    const SettingsValues d;
    const Case cases[] = {
        {"left-handed on", C::LeftHanded, 0, {true, d.haptics, d.frameCap, d.volume}},
        {"vibration off", C::Haptics, 0, {d.leftHanded, false, d.frameCap, d.volume}},
        {"30 fps", C::FrameCap30, 0, {d.leftHanded, d.haptics, 30, d.volume}},
        {"60 fps again", C::FrameCap60, 0, d},
        {"volume down a step", C::VolumeDown, 0, {d.leftHanded, d.haptics, d.frameCap, 70}},
        {"volume up a step", C::VolumeUp, 0, {d.leftHanded, d.haptics, d.frameCap, 90}},
        {"volume bar, left end", C::VolumeBar, -0.05f, {d.leftHanded, d.haptics, d.frameCap, 0}},
        {"volume bar, a third", C::VolumeBar, 0.33f, {d.leftHanded, d.haptics, d.frameCap, 30}},
        {"reduced motion on", C::ReducedMotion, 0, {d.leftHanded, d.haptics, d.frameCap, d.volume, true}},
        {"text at 150 %",
         C::TextSize150,
         0,
         {d.leftHanded, d.haptics, d.frameCap, d.volume, false, d.effects, 150}},
        {"text at 125 %",
         C::TextSize125,
         0,
         {d.leftHanded, d.haptics, d.frameCap, d.volume, false, d.effects, 125}},
        {"low effects",
         C::EffectsLow,
         0,
         {d.leftHanded, d.haptics, d.frameCap, d.volume, false, EffectsMode::Low}},
        {"full effects",
         C::EffectsFull,
         0,
         {d.leftHanded, d.haptics, d.frameCap, d.volume, false, EffectsMode::Full}},
        {"automatic effects again", C::EffectsAuto, 0, d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the file the case starts from the defaults, whatever the previous row saved.
        std::filesystem::remove(File());
        // Three rows go back to a default value. They need a file that holds another value first,
        // or the press would change nothing and the check for one onChanged call would fail.
        if (c.control == C::FrameCap60) WriteBytes(File(), R"({"version": 1, "values": {"frameCap": 30}})");
        if (c.control == C::TextSize125) WriteBytes(File(), R"({"version": 1, "values": {"textSize": 150}})");
        if (c.control == C::EffectsAuto) WriteBytes(File(), R"({"version": 1, "values": {"effects": 2}})");
        Screen().Open();
        // Cleared after Open, so that what is counted below comes from the tap alone.
        applied.clear();
        volumes.clear();
        Vec2 at = At(c.control);
        if (c.control == C::VolumeBar) {
            const SettingsScreen::Box track = screen->LayoutFor(kScreen).volumeTrack;
            // Turns the fraction into a place on the track: 0.5 is its centre, 0.33 lies 0.17 of
            // its width to the left. The track is used and not the control's box, since the value
            // is measured along the track.
            at.x = track.center.x + (c.barAt - 0.5f) * track.size.x;
        }
        Tap(at);

        EXPECT_EQ(screen->values(), c.expected);
        EXPECT_EQ(engine.reducedMotion, c.expected.reducedMotion) << "applied at once";
        // The entry is a percentage and the engine's scale a factor. 1.0, 1.25 and 1.5 are all
        // exact as floats, so plain equality will do.
        EXPECT_EQ(engine.textScale, static_cast<float>(c.expected.textSize) / 100.0f) << "applied at once";
        EXPECT_EQ(Reread(), c.expected) << "saved at once, in the entries a fresh start reads";
        // An assertion that stops the test, because the next line reads applied[0].
        ASSERT_EQ(applied.size(), 1u);
        EXPECT_EQ(applied[0], c.expected);
        const bool volume = c.expected.volume != d.volume;
        EXPECT_EQ(volumes, volume ? std::vector<int>{c.expected.volume} : std::vector<int>{});
        EXPECT_TRUE(screen->open());
        EXPECT_EQ(counter->taps, 0);
        // The message is evaluated only on failure, so front() is not called on an empty vector.
        EXPECT_TRUE(lines.empty()) << lines.front();
    }
}

TEST_F(SettingsScreenTest, TheEffectsEntryIsSavedAndHandedOn) {
    Screen();
    applied.clear();
    screen->SetEffects(EffectsMode::Low);
    EXPECT_EQ(Reread().effects, EffectsMode::Low);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].effects, EffectsMode::Low);
    screen->SetEffects(EffectsMode::Low);
    EXPECT_EQ(applied.size(), 1u) << "no change, nothing handed on";
}

// From 95 the first step up is cut to 100 and the second changes nothing; from 5 the same happens
// at 0. Screen() empties volumes in between, so only the single call with 0 is left.
TEST_F(SettingsScreenTest, VolumeStepsStopAtTheEndsAndDraggingTheBarFollowsTheFinger) {
    WriteBytes(File(), R"({"version": 1, "values": {"volume": 95}})");
    Screen().Open();
    Tap(At(C::VolumeUp));
    Tap(At(C::VolumeUp));
    EXPECT_EQ(screen->values().volume, 100);
    WriteBytes(File(), R"({"version": 1, "values": {"volume": 5}})");
    Screen().Open();
    Tap(At(C::VolumeDown));
    Tap(At(C::VolumeDown));
    EXPECT_EQ(screen->values().volume, 0);
    EXPECT_EQ(volumes, std::vector<int>{0}) << "no change, no call";

    // Down on the bar, a drag to its right end and beyond, up off it: the value stays.
    const SettingsScreen::Box track = screen->LayoutFor(kScreen).volumeTrack;
    // The press alone sets the value, before any release. 0.3 of the width right of the centre is
    // 0.8 of the track, hence 80.
    Press(PointerPhase::Down, track.center);
    EXPECT_EQ(screen->values().volume, 50);
    Press(PointerPhase::Move, track.center + Vec2(track.size.x * 0.3f, 0));
    EXPECT_EQ(screen->values().volume, 80);
    // One width right of the centre is 1.5 along the track, cut to 100, and 300 pixels off the
    // bar: once held, the bar keeps the finger. The release repeats the value, so the list below
    // has 100 once.
    Press(PointerPhase::Move, track.center + Vec2(track.size.x, 300));
    Press(PointerPhase::Up, track.center + Vec2(track.size.x, 300));
    EXPECT_EQ(screen->values().volume, 100);
    EXPECT_EQ(Reread().volume, 100);
    EXPECT_EQ(volumes, (std::vector<int>{0, 50, 80, 100}));
}

TEST_F(SettingsScreenTest, ValuesTheGameDoesNotKnowAreNamedOnceAndTheFileIsLeftAsItIs) {
    const std::string text =
        R"({"version": 1, "values": {"leftHanded": 3, "haptics": 0, "frameCap": 45, "volume": 150, "effects": 7,
            "textSize": 140}})";
    WriteBytes(File(), text);
    // Building the screen is enough to read and check the entries; it need not be opened.
    // "haptics" is 0, a valid value, so it is kept and gets no line: six entries, five lines.
    Screen();
    EXPECT_EQ(screen->values(), (SettingsValues{false, false, 60, 80}));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], R"(settings: "leftHanded" is 3, expected 0 or 1; using 0)");
    EXPECT_EQ(lines[1], R"(settings: "frameCap" is 45, expected 30 or 60; using 60)");
    EXPECT_EQ(lines[2], R"(settings: "volume" is 150, expected 0 to 100; using 80)");
    EXPECT_EQ(lines[3], R"(settings: "effects" is 7, expected 0 or 1 or 2; using 0)");
    EXPECT_EQ(lines[4], R"(settings: "textSize" is 140, expected 100 or 125 or 150; using 100)");
    // Compared byte for byte, so writing the replacement values back, or just saving the same
    // values in another layout, would fail here.
    EXPECT_EQ(ReadBytes(File()), text);
}

TEST_F(SettingsScreenTest, ADamagedFileGivesDefaultsAndTheNextChangeIsSaved) {
    // JSON cut off in the middle of an entry: nothing in it can be used, so one line about the
    // file replaces the lines about single entries.
    const std::string damaged = R"({"version": 1, "values": {"leftHanded": )";
    WriteBytes(File(), damaged);
    Screen().Open();
    EXPECT_EQ(screen->values(), SettingsValues{});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("is damaged"), std::string::npos) << lines[0];

    Tap(At(C::LeftHanded));
    Tap(At(C::FrameCap30));
    EXPECT_EQ(Reread(), (SettingsValues{true, true, 30, 80}));
    // The damaged file is kept aside byte for byte beside the new one.
    int kept = 0;
    // Adds 1 for a file that has both the name and the old bytes. Two changes were saved above, so
    // a total of 1 also shows that the second save made no further copy.
    for (const std::string& name : folder.Names())
        if (name.rfind("settings.json.damaged-", 0) == 0) kept += ReadBytes(folder.Path() / name) == damaged;
    EXPECT_EQ(kept, 1);
}

TEST_F(SettingsScreenTest, WhileOpenNoTapReachesTheGameAndTheGameStandsStill) {
    Screen();
    // Proves that the counter works while the screen is closed; without it the unchanged count
    // further down would mean little.
    Tap(kScreen * 0.5f);
    ASSERT_EQ(counter->taps, 1) << "closed, a tap is the game's";
    Frames(3);
    const long long steps = engine.time().fixedStepCount;

    ASSERT_TRUE(screen->GearShown());
    Tap(Gear());
    ASSERT_TRUE(screen->open());
    EXPECT_EQ(counter->taps, 1) << "the gear's tap is not the game's";
    EXPECT_FALSE(screen->GearShown());

    // Taps on nothing, on the panel, on a control, a drag in the joystick's zone, a second finger.
    Tap({30, 30});
    Tap(screen->LayoutFor(kScreen).title);
    Tap(At(C::Haptics));
    // Finger 1 stays down while finger 2 presses and lifts, so the two overlap as they would in
    // play.
    Press(PointerPhase::Down, {360, 60}, 1);
    Press(PointerPhase::Move, {460, 60}, 1);
    Press(PointerPhase::Down, {100, 400}, 2);
    Press(PointerPhase::Up, {100, 400}, 2);
    Press(PointerPhase::Up, {460, 60}, 1);
    // Advance returns false when the game did not move on; the unchanged step count below confirms
    // it.
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(screen->Advance(0.02f));
    router.Apply();
    EXPECT_EQ(counter->taps, 1);
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(stick->axes(), Vec2(0.0f));
    EXPECT_EQ(engine.time().fixedStepCount, steps);

    // Done closes it; its own tap does not start the run, the next one does.
    Tap(At(C::Done));
    EXPECT_FALSE(screen->open());
    EXPECT_EQ(counter->taps, 1);
    // The first frame after closing runs exactly one step: the ten frames spent on the open screen
    // are not caught up.
    EXPECT_TRUE(screen->Advance(0.02f));
    EXPECT_EQ(engine.time().fixedStepCount, steps + 1);
    Tap(kScreen * 0.5f);
    EXPECT_EQ(counter->taps, 2);
}

TEST_F(SettingsScreenTest, FromThePausedScreenAndBackTheGameStaysPaused) {
    Screen();
    Tap(pause.ButtonCenter(kScreen));
    ASSERT_TRUE(pause.paused());
    EXPECT_FALSE(screen->GearShown()) << "the paused screen covers the gear";
    Tap(pause.SettingsButtonCenter(kScreen));
    ASSERT_TRUE(screen->open());
    EXPECT_TRUE(pause.paused()) << "the Settings button does not resume";

    Tap(At(C::LeftHanded));
    // One Back closes just the settings and leaves the pause as it was, so Advance still refuses
    // to step. The tap after that resumes, and is used up by doing so: the count of taps stays at
    // 0.
    screen->Back();  // Escape / back closes the screen first
    EXPECT_FALSE(screen->open());
    EXPECT_TRUE(pause.paused());
    EXPECT_TRUE(screen->values().leftHanded);
    EXPECT_FALSE(screen->Advance(0.02f));
    Tap({360, 900});
    EXPECT_FALSE(pause.paused());
    EXPECT_EQ(counter->taps, 0);

    // The run has begun: no start screen, no gear.
    engine.Destroy(startObject);
    engine.Frame(0.02f);
    EXPECT_FALSE(screen->GearShown());
    Tap(Gear());
    EXPECT_FALSE(screen->open());
}

TEST_F(SettingsScreenTest, OnTheEndScreenEscapeAndThePauseButtonOpenNoPause) {
    struct Case {
        const char* name;
        bool endScreen;
        bool pausedBefore;  // by the window losing focus
        bool pausedAfterBack;
    };
    const Case cases[] = {
        {"in play, back pauses", false, false, true},
        {"end screen, back does nothing", true, false, false},
        {"end screen, paused when the window lost focus: back resumes", true, true, false},
    };
    startObject->SetActive(false);  // the run has begun
    GameObject* end = engine.CreateGameObject("DeathScreen");
    end->AddComponent<DeathScreen>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is new for each row, but pause, the end object and the start object are
        // shared, hence the Resume calls that put the pause back.
        Screen();
        end->SetActive(c.endScreen);
        if (c.pausedBefore) pause.Pause(PauseControl::Reason::FocusLost);
        screen->Back();
        EXPECT_EQ(pause.paused(), c.pausedAfterBack);
        // The tap below must start from an unpaused game, or it would meet the paused screen and
        // not the button's place.
        pause.Resume();

        Tap(pause.ButtonCenter(kScreen));
        EXPECT_EQ(pause.paused(), !c.endScreen) << "a tap on the pause button's place";
        pause.Resume();
        DrawList list;
        screen->AddUi(list, kScreen);
        // An empty list on the end screen also shows that the gear is not drawn, as the start
        // object is inactive.
        EXPECT_EQ(list.ui.empty(), c.endScreen) << "the pause button is drawn only in play";
    }
}

TEST_F(SettingsScreenTest, LeftHandedMovesThePauseButtonTheGearAndTheHudToTheOtherSide) {
    Screen();
    // True comes first, so the second turn checks that the change can be undone on the same
    // screen. Right-handed puts the button and the gear in the left half.
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left-handed" : "right-handed");
        screen->SetLeftHanded(left);
        EXPECT_EQ(engine.mirrorUi, left) << "the canvas lays the HUD out mirrored";
        EXPECT_EQ(pause.ButtonCenter(kScreen).x > kScreen.x * 0.5f, left);
        EXPECT_EQ(Gear().x > kScreen.x * 0.5f, left);
        Tap(Gear());
        EXPECT_TRUE(screen->open()) << "the gear is hit where it is drawn";
        // The gear is hidden while the screen is open, so the next turn could not tap it
        // otherwise.
        screen->Close();
    }
}

TEST_F(SettingsScreenTest, TheLayoutFitsEachScreenWithControlsAPhoneCanHit) {
    // UI pixels of the screen, and CSS pixels per UI pixel on the phone or window it stands for:
    // the UI scaled by the smaller of the two ratios to 720 x 1280, or by the short side.
    struct Case {
        const char* name;
        Vec2 screen;
        float css;
    };
    // UI size times css gives the device's own size: 960 x 1.6 = 1536 for the tablet. The 844x390
    // phone has two rows: 390/1280 makes it 2770 wide in UI pixels, 390/720 makes it 1558.
    const Case cases[] = {
        {"360x640 phone", {720, 1280}, 0.5f},
        {"390x844 phone", {720, 1558}, 390.0f / 720},
        {"844x390 phone, by the smaller ratio", {2770, 1280}, 390.0f / 1280},
        {"844x390 phone, by the short side", {1558, 720}, 390.0f / 720},
        {"1280x720 window", {2276, 1280}, 0.5625f},
        {"1536x2048 tablet", {960, 1280}, 1.6f},
        {"a short wide strip", {1600, 600}, 0.5f},
    };
    Screen();
    GameControls controls;
    screen->SetControls(&controls);
    screen->Open();
    for (const Case& c : cases)
        for (const bool controlsPage : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(controlsPage ? "controls page" : "settings");
            // Route is called directly because Tap aims at kScreen, while this layout belongs to
            // the row's own screen size.
            if (controlsPage)
                screen->Route(router, PointerPhase::Down, screen->LayoutFor(c.screen)[C::Controls].center,
                              c.screen, false);
            if (controlsPage)
                screen->Route(router, PointerPhase::Up, screen->LayoutFor(c.screen)[C::Controls].center,
                              c.screen, false);
            ASSERT_EQ(screen->page(),
                      controlsPage ? SettingsScreen::Page::Controls : SettingsScreen::Page::Main);
            const SettingsScreen::Layout l = screen->LayoutFor(c.screen);
            const SettingsScreen::Box whole{c.screen * 0.5f, c.screen};
            // Two opposite corners are enough for boxes that are not rotated.
            const auto inside = [](const SettingsScreen::Box& outer, const SettingsScreen::Box& b) {
                return outer.Contains(b.center - b.size * 0.5f) && outer.Contains(b.center + b.size * 0.5f);
            };
            EXPECT_TRUE(inside(whole, l.panel));
            std::vector<SettingsScreen::Box> boxes;
            // A control that is not on the current page has zero width. The gear is left out
            // because it does not sit on the panel.
            for (size_t i = 0; i < l.controls.size(); ++i)
                if (static_cast<C>(i) != C::Gear && l.controls[i].size.x > 0) boxes.push_back(l.controls[i]);
            // Guards the filter above: a control lost from the layout would otherwise skip the
            // size and overlap checks unnoticed. Adding a control means changing these counts.
            EXPECT_EQ(boxes.size(), controlsPage ? 9u : 16u);
            for (size_t i = 0; i < boxes.size(); ++i) {
                EXPECT_TRUE(inside(l.panel, boxes[i])) << i;
                // The shorter side, in CSS pixels. At 0.5 a control needs 96 UI pixels, at
                // 390/1280 about 158, so the layout has to grow on the wide phone.
                EXPECT_GE(std::min(boxes[i].size.x, boxes[i].size.y) * c.css, 48.0f) << i;
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    // Centre distance less half of both sizes, per axis: two boxes 100 wide with
                    // centres 110 apart leave a gap of 10. Being apart on one axis is enough;
                    // boxes that merely touch give 0 and fail.
                    const Vec2 gap =
                        glm::abs(boxes[i].center - boxes[j].center) - (boxes[i].size + boxes[j].size) * 0.5f;
                    EXPECT_TRUE(gap.x > 0 || gap.y > 0) << i << " overlaps " << j;
                }
            }
            // The smallest text ("On", "Off", the keys) is 32 design pixels.
            EXPECT_GE(32 * l.scale * c.css, 14.0f);
            // Returns to the settings page, from which the next row starts; the screen stays open
            // through all rows.
            if (controlsPage) screen->Back();
        }
    EXPECT_GE(screen->gearSize * 0.5f, 48.0f) << "the gear at the smallest portrait scale";
}

}  // namespace
}  // namespace coil
