// The words on every screen come from the game data's text table: each screen is drawn
// headless and every text in its frame must be a table entry with its fields filled (or a
// bot's name, or a number). And the template filler's own faults, case by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/GameControls.h"
#include "app/HostDriver.h"
#include "app/Modes.h"
#include "app/Session.h"
#include "app/SettingsScreen.h"
#include "bots/BotNames.h"
#include "flow/Player.h"
#include "flow/SnakeSwatch.h"
#include "flow/TapStart.h"
#include "game/GameData.h"
#include "hud/MonoTutorial.h"
#include "hud/WatchButton.h"
#include "platform/audio/Audio.h"
#include "platform/content/TextTable.h"
#include "platform/services/Haptics.h"
#include "platform/ui/UiRect.h"
#include "snake/Snake.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

// Covers the game's words from the single template to the finished screens. The first tests feed
// the template filler and the table loader sound and faulty entries. The fixture then runs the
// game through a mode runner whose host keeps the last frame drawn, matches the texts in it
// against the table, and notes under a screen name which entries were seen. Screens are reached in
// the order a player would meet them, because each step starts from the state the step before left
// behind.
TEST(TextTemplate, FieldsAreCheckedAndFilled) {
    struct Case {
        const char* text;
        std::vector<std::string_view> allowed;
        const char* fault;   // part of the reason; "" when the template is sound
        const char* filled;  // with name=Rex, length=12
    };
    // Checking and filling are judged apart. "Length {length}" is faulty where no field is
    // allowed, yet it still fills to "Length 12", since filling looks at the values and not at the
    // allowed list. An unknown or malformed field stays as written, and "{na-me}" is refused even
    // though it is listed, because of the hyphen.
    const std::vector<Case> cases = {
        {"You ran into {name}", {"name"}, "", "You ran into Rex"},
        {"{length} / {name}", {"name", "length"}, "", "12 / Rex"},
        {"{name}{name}", {"name"}, "", "RexRex"},
        {"No fields at all", {}, "", "No fields at all"},
        {"You ran into {killer}",
         {"name"},
         "unknown field {killer} (it takes name)",
         "You ran into {killer}"},
        {"Length {length}", {}, "this text takes none", "Length 12"},
        {"Your length: {length", {"length"}, "does not close", "Your length: {length"},
        {"Open { brace", {}, "does not close", "Open { brace"},
        {"{}", {}, "does not close", "{}"},
        {"{na-me}", {"na-me"}, "does not close", "{na-me}"},
        {"Closed } alone", {}, "a '}' with no '{'", "Closed } alone"},
        {"{name}}", {"name"}, "a '}' with no '{'", "Rex}"},
    };
    const TextFields fields = {{"name", "Rex"}, {"length", "12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto fault = CheckTextTemplate(c.text, c.allowed);
        if (*c.fault == '\0') {
            EXPECT_FALSE(fault) << *fault;
        } else {
            ASSERT_TRUE(fault);
            EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
        }
        EXPECT_EQ(FillTextTemplate(c.text, fields), c.filled) << "filling never fails";
    }
}

// An empty path marks the entry that must load. In the others the error has to name the table and
// the key, as in "t.A", so that a writer of game data can find the entry.
TEST(TextTable, BadEntriesAreRefusedWithTheirPath) {
    struct Case {
        const char* json;
        const char* path;
        const char* says;
    };
    const std::vector<Case> cases = {
        {R"([])", "t", "expected an object"},
        {R"({"A": ""})", "t.A", "1 to 256 bytes"},
        {R"({"A": 1})", "t.A", "expected a string"},
        {R"({"a b": "x"})", "t.a b", "a key is"},
        {R"({"A": "x\u0007"})", "t.A", "control character"},
        {R"({"A": "\u00ff\u00fe"})", "", ""},  // sound: Latin-1 letters as UTF-8
        {R"({"A": "oops {"})", "t.A", "does not close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        TextTable t;
        try {
            t.Load(nlohmann::json::parse(c.json), "t");
            // Reached only when nothing was thrown, so a faulty entry that loads fails here.
            EXPECT_EQ(*c.path, '\0') << "loaded";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // Built by hand because the JSON parser would refuse this byte itself, and the table's own
    // check would not be reached.
    std::string bad = "\xff";
    TextTable t;
    EXPECT_THROW(t.Load(nlohmann::json{{"A", bad}}, "t"), ContentError) << "not UTF-8";
}

// A screen that keeps the last frame it was handed.
class KeepingHost final : public ModeHost {
  public:
    // Opens no window; 0 is the value the fixture expects from a successful start.
    int OpenDisplay(const Options&) override { return 0; }
    ScreenMetrics Screen() const override {
        ScreenMetrics s;
        s.pixels = {720, 1280};
        return s;
    }
    UiFloors Floors() const override { return UiFloors::DesktopWindow(); }
    // The same size as the screen's pixels, so layout and drawing agree on one portrait area.
    Vec2 Drawable() const override { return {720, 1280}; }
    // Keeps the newest frame alone, so a test has to look at a screen before it runs on to the
    // next.
    void Draw(const DrawList& list) override { last = list; }
    IAudio& Audio() override { return audio; }
    IHaptics& Haptics() override { return haptics; }
    void ApplySettings(const SettingsValues&, bool) override {}
    void RunSaved(const std::string&, double) override {}
    const char* SeedHint() const override { return "--seed "; }
    std::string Describe() const override { return "kept frames"; }

    DrawList last;
    NullAudio audio;
    NullHaptics haptics;
};

// Which table entry `shown` is a filling of, or "" when none is: the one with the most words
// of its own, so that "Best {best}" does not pass for "Best length: {best}". A text that is a
// field alone ("{length}") matches anything and is left out: it shows a number.
std::string EntryOf(const TextTable& table, std::string shown) {
    std::replace(shown.begin(), shown.end(), '\n', ' ');  // wrapped to the label's width
    // The order of the two replacements matters. Special characters are escaped first, so "Best
    // length: {best}" becomes "Best length: \{best\}"; the field pattern then looks for that
    // escaped form and puts "(.+)" in its place. Since "." does not match a line break, the
    // wrapped text had to be joined above.
    static const std::regex special(R"([.^$|()\[\]*+?\\{}])");
    static const std::regex field(R"(\\\{[A-Za-z0-9_]+\\\})");
    static const std::regex bare(R"(\{[A-Za-z0-9_]+\})");
    std::string best;
    std::size_t bestWords = 0;
    for (const auto& [key, text] : table.entries()) {
        // Counts the bytes left once the fields are cut out: 5 for "Best {best}" and 13 for "Best
        // length: {best}". Both match "Best length: 700", and the higher count wins.
        const std::size_t words = std::regex_replace(text, bare, "").size();
        // An entry that cannot beat the best so far is passed over before its pattern is built. Of
        // two matches with equal counts the first in the table's order stays.
        if (words == 0 || words <= bestWords) continue;
        const std::string escaped = std::regex_replace(text, special, "\\$&");
        if (std::regex_match(shown, std::regex(std::regex_replace(escaped, field, "(.+)")))) {
            best = key;
            bestWords = words;
        }
    }
    return best;
}

class ScreenTexts : public ::testing::Test {
  protected:
    // Writes the settings before the runner opens, so the session starts from them. The fixed seed
    // and snake count give the tests the same field to begin with. A failed ASSERT in a helper
    // ends only that helper, not the test that called it.
    void Open(const std::string& settingsJson) {
        std::ofstream(folder.Path() / "settings.json")
            << R"({"version": 1, "values": )" << settingsJson << "}";
        Options given;
        given.seed = 3;
        given.seedGiven = true;
        given.snakes = 8;
        ModeRunner::Traits traits;
        traits.dataDir = folder.Path();
        modes = std::make_unique<ModeRunner>(given, host, traits);
        ASSERT_EQ(modes->Open(), 0);
    }
    // Asks the runner on each call and keeps no reference, so after a change of mode it gives the
    // engine of the session held then.
    Engine& engine() { return modes->session()->engine(); }
    // The events go to the first frame alone; passing them to all would repeat a key or a tap. A
    // frame is a fiftieth of a second, so 60 frames are 1.2 s and 150 are 3 s.
    void Run(int frames, const WindowEvents& first = {}) {
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(modes->Frame(i == 0 ? first : WindowEvents{}, 1.0 / 50.0));
    }
    // Every text of the frame on screen now is the table's; the entries it showed are kept.
    void Look(const char* screen) {
        SCOPED_TRACE(screen);
        const TextTable& table = *engine().texts;
        std::vector<std::string> drawn;
        for (const auto& item : host.last.ui)
            if (item.isText) drawn.push_back(item.text.text);
        for (const auto& item : host.last.worldTexts) drawn.push_back(item.text);  // the names over heads
        int texts = 0;
        for (const std::string& t : drawn) {
            // Empty texts are left out before the digit test, which would hold for an empty
            // string, and before the count, so a screen of blank labels does not pass as showing
            // words.
            if (t.empty()) continue;
            ++texts;
            if (std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
            if (std::find(kBotNames.begin(), kBotNames.end(), t) != kBotNames.end()) continue;
            if (IsKeyList(t)) continue;  // key names, like bot names, are names
            const std::string key = EntryOf(table, t);
            EXPECT_NE(key, "") << "\"" << t << "\" is not from the text table";
            // Kept by screen name: looking twice under one name adds to the same set, so scenes to
            // be told apart need names of their own.
            shown[screen].insert(key);
        }
        EXPECT_GT(texts, 0) << "the screen shows words";
    }
    // The Controls page lists each action's keys by their names.
    bool IsKeyList(const std::string& t) {
        // Compares with the whole label of an action, so one key's name out of a longer list is
        // not accepted.
        for (int a = 0; a < GameControls::kActionCount; ++a) {
            const std::string keys =
                modes->driver()->controls().KeysLabel(static_cast<GameControls::Action>(a), "");
            if (!keys.empty() && keys == t) return true;
        }
        return false;
    }
    // Two keys may hold the same words ("Settings" on the paused screen and as the title).
    bool Showed(const char* screen, const char* key) {
        const TextTable& table = *engine().texts;
        // Compares the words and not the keys, since matching a text yields only one of the keys
        // that share its words. On a miss it lists what the screen did show, which usually points
        // at the wrong entry.
        for (const std::string& k : shown[screen])
            if (table.Template(k) == table.Template(key)) return true;
        std::string all;
        for (const std::string& k : shown[screen]) all += " " + k;
        ADD_FAILURE() << screen << " shows no " << key << ", only" << all;
        return false;
    }

    // The runner is declared after the folder and the host it was given, so it is destroyed before
    // them.
    test::TempFolder folder;
    KeepingHost host;
    std::unique_ptr<ModeRunner> modes;
    std::map<std::string, std::set<std::string>> shown;
};

TEST_F(ScreenTexts, TheTutorialStagesShowOnlyTableTexts) {
    Open("{}");
    Run(10);
    Look("food stage");
    MonoTutorial* tutorial = engine().FindObjectOfType<MonoTutorial>();
    ASSERT_NE(tutorial, nullptr);
    // The next two stages wait for a bot in view: their words are shown as the stage would.
    tutorial->ClickFood();
    // Switched on by hand, then given two frames so that the label is laid out and drawn before
    // the look.
    tutorial->rivalsText->gameObject()->SetActive(true);
    Run(2);
    Look("rivals stage");
    // Hidden again before the next stage, or its words would be counted among that stage's too.
    tutorial->rivalsText->gameObject()->SetActive(false);
    tutorial->killText->gameObject()->SetActive(true);
    Run(2);
    Look("kill stage");
    tutorial->killText->gameObject()->SetActive(false);
    // This stage needs no bot in view, so it is entered through the tutorial's own method.
    tutorial->LeaderboardStage();
    Run(2);
    Look("climb stage");
    EXPECT_TRUE(Showed("food stage", "TutorialFood"));
    EXPECT_TRUE(Showed("rivals stage", "TutorialRivals"));
    EXPECT_TRUE(Showed("kill stage", "TutorialKill"));
    EXPECT_TRUE(Showed("climb stage", "TutorialClimb"));
}

TEST_F(ScreenTexts, EveryScreenOfARunShowsOnlyTableTexts) {
    // The finished tutorial leads straight to the start screen, and the reached score gives that
    // screen a best length to show.
    Open(R"({"tutorialCompleted": 1, "reachedScore": 700})");
    Run(10);
    Look("start");
    // A missing entry ends the chain, so one run names the first of them only; the loops further
    // down report each key separately.
    EXPECT_TRUE(Showed("start", "TapToStart") && Showed("start", "BestLength") &&
                Showed("start", "SnakeMint"));
    engine().FindObjectOfType<SnakeSwatch>()->Tap();
    Run(2);
    Look("start, a snake picked");
    EXPECT_TRUE(Showed("start, a snake picked", "PlayingAs"));

    modes->driver()->settingsScreen().Open();
    Run(2);
    Look("settings");
    for (const char* key :
         {"SettingsTitle", "SettingsVersion", "SettingsVolume", "On", "Off", "Done", "Controls"})
        EXPECT_TRUE(Showed("settings", key)) << key;
    {
        SettingsScreen& screen = modes->driver()->settingsScreen();
        // The layout is in logical units and the pointer in pixels, hence the scale. It is worked
        // out afresh for each tap, as the page may have changed. Press and release arrive in one
        // frame, and the second frame draws the result.
        const auto tap = [&](SettingsScreen::Control c) {
            const Vec2 at =
                screen.LayoutFor(modes->driver()->ui().logical)[c].center * modes->driver()->ui().scale;
            WindowEvents ev;
            ev.pointers = {{PointerPhase::Down, at, 1, true}, {PointerPhase::Up, at, 1, true}};
            Run(2, ev);
        };
        tap(SettingsScreen::Control::Controls);
        ASSERT_EQ(screen.page(), SettingsScreen::Page::Controls);
        Look("controls");
        tap(SettingsScreen::Control::BindLeft);
        Look("controls, waiting for a key");
        for (const char* key : {"Controls", "ActionLeft", "ActionBack", "ControlsNoKey", "ControlsMoreKeys",
                                "ControlsDefaults", "ControlsBack"})
            EXPECT_TRUE(Showed("controls", key)) << key;
        EXPECT_TRUE(Showed("controls, waiting for a key", "ControlsPressAKey"));
        // Escape must end the wait for a key without leaving the page: the Back button is tapped
        // next and has to be there.
        WindowEvents escape;
        escape.controls = {{"<Keyboard>/Escape", true}, {"<Keyboard>/Escape", false}};
        Run(2, escape);
        ASSERT_FALSE(screen.AwaitingKey());
        tap(SettingsScreen::Control::ControlsBack);
        ASSERT_EQ(screen.page(), SettingsScreen::Page::Main);
    }
    modes->driver()->settingsScreen().Close();

    engine().FindObjectOfType<TapStart>()->Activate();
    Run(60);
    Look("playing");
    EXPECT_TRUE(Showed("playing", "YourLength") && Showed("playing", "You"));

    // The same key pauses and resumes, so the second run with these events puts the match back in
    // play before the snake dies.
    WindowEvents pause;
    pause.menuKeys = {MenuKey::Pause};
    Run(2, pause);
    Look("paused");
    EXPECT_TRUE(Showed("paused", "Paused") && Showed("paused", "TapToResume") &&
                Showed("paused", "Settings"));
    Run(2, pause);

    Player* player = engine().FindObjectOfType<Player>();
    ASSERT_TRUE(player != nullptr && player->playerSnake);
    // Death without a killer, called directly so that it does not depend on the steering. The 150
    // frames give the end screen 3 s to come up.
    player->playerSnake->Die(nullptr);
    Run(150);
    Look("end screen");
    for (const char* key : {"GameOver", "Goal", "EndLength", "EndRank", "Retry", "Watch"})
        EXPECT_TRUE(Showed("end screen", key)) << key;

    // Makes the Watch button's request directly, without a tap; the runner acts on it during the
    // next frames, which the mode check confirms.
    engine().hostRequest = WatchButton::kRequest;
    Run(3);  // a few frames: the run was steered past its record, so its replay soon stops
    ASSERT_EQ(modes->mode(), ModeRunner::Mode::Watch);
    Look("watch");
    EXPECT_TRUE(Showed("watch", "Replay") && Showed("watch", "ReplayLeave") && Showed("watch", "WatchSpeed"));
    engine().time().timeScale = 1;
}

}  // namespace
}  // namespace coil
