// The modes as every host runs them: the end screen's Watch keeps the run, plays it back from
// its record and a fresh game follows; a window keeps a run when the program ends, a page
// only when it is watched; and a run fed back through the driver's step ends where it was
// recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <vector>

#include "app/HostDriver.h"
#include "app/Modes.h"
#include "app/ReplayRun.h"
#include "app/ReplayWatch.h"
#include "app/Session.h"
#include "game/Autopilot.h"
#include "hud/WatchButton.h"
#include "platform/audio/Audio.h"
#include "platform/host/WindowEvents.h"
#include "platform/replay/Replay.h"
#include "platform/services/Haptics.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;
using coil::test::TempFolder;

// A screen that draws nowhere.
class TestHost final : public ModeHost {
  public:
    // Zero means success. The count shows whether switching modes opened the display again.
    int OpenDisplay(const Options&) override {
        ++opened;
        return 0;
    }
    ScreenMetrics Screen() const override {
        ScreenMetrics s;
        s.pixels = {720, 1280};
        return s;
    }
    UiFloors Floors() const override { return UiFloors::DesktopWindow(); }
    Vec2 Drawable() const override { return {720, 1280}; }
    void Draw(const DrawList& list) override {
        ++drawn;
        // The number of UI items in the latest frame, which is how the frame graph test sees what
        // was drawn.
        lastUi = list.ui.size();
    }
    IAudio& Audio() override { return audio; }
    IHaptics& Haptics() override { return haptics; }
    void ApplySettings(const SettingsValues&, bool) override {}
    // Holds the bytes of the last run handed over; it stays empty while none has been offered.
    void RunSaved(const std::string& bytes, double) override { offered = bytes; }
    const char* SeedHint() const override { return "--seed "; }
    std::string Describe() const override { return "no screen"; }

    int opened = 0;
    long drawn = 0;
    size_t lastUi = 0;
    std::string offered;
    NullAudio audio;
    NullHaptics haptics;
};

// Counts the kept runs by file name. rfind with position 0 can match only at the start, so this is
// a prefix test. A replays folder not yet created counts as no runs.
size_t RunsIn(const fs::path& dataDir) {
    size_t n = 0;
    if (fs::exists(dataDir / "replays"))
        for (const auto& e : fs::directory_iterator(dataDir / "replays"))
            n += e.path().filename().string().rfind("run-", 0) == 0 ? 1 : 0;
    return n;
}

// The two traits in which the hosts differ; the test derives its expectations from them.
struct HostCase {
    const char* name;
    bool streamRuns, saveOnClose;
};
// gtest finds this by its name and prints the case's name in failures instead of the struct's raw
// bytes.
void PrintTo(const HostCase& c, std::ostream* os) {
    *os << c.name;
}

class ModesTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(ModesTest, WatchPlaysTheRunJustEndedThenAFreshGameFollows) {
    const HostCase& c = GetParam();
    TempFolder folder;
    Options given;
    // A fixed seed and few snakes keep the run repeatable and quick.
    given.seed = 3;
    given.seedGiven = true;
    given.snakes = 4;
    ModeRunner::Traits traits;
    traits.dataDir = folder.Path();
    traits.streamRuns = c.streamRuns;
    traits.saveOnClose = c.saveOnClose;
    TestHost host;
    ModeRunner modes(given, host, traits);
    ASSERT_EQ(modes.Open(), 0);
    ASSERT_EQ(modes.mode(), ModeRunner::Mode::Play);

    // Two presses of Confirm: the first shows the focus, the second taps where it is.
    WindowEvents ev;
    // Four seconds of play at 60 frames a second. The same events object serves every frame, so it
    // is cleared each time, or the press from frame 30 would be sent again and again.
    for (int i = 0; i < 240; ++i) {
        ev.Clear();
        if (i == 30 || i == 31) ev.menuKeys.push_back(MenuKey::Confirm);
        ASSERT_TRUE(modes.Frame(ev, 1.0 / 60.0));
    }
    ev.Clear();
    // Read before the request, because the driver belongs to the play session that Watch replaces.
    // The record must hold exactly this many frames.
    const uint64_t played = modes.driver()->frames();
    ASSERT_GT(played, 100u);
    // Raises the request directly, so the test need not play until the snake dies and the end
    // screen appears; the next Frame acts on it.
    modes.session()->engine().hostRequest = WatchButton::kRequest;
    ASSERT_TRUE(modes.Frame(ev, 1.0 / 60.0));
    ASSERT_EQ(modes.mode(), ModeRunner::Mode::Watch);
    EXPECT_EQ(RunsIn(folder.Path()), 1u);
    // The Window case streams its run, so nothing is offered (empty is true, and so is
    // streamRuns). The Page case holds it in memory, so the bytes are offered and both sides are
    // false.
    EXPECT_EQ(host.offered.empty(), c.streamRuns) << "a run kept in memory is offered as it is saved";
    ASSERT_NE(modes.watch(), nullptr);
    EXPECT_EQ(modes.watch()->frames(), played);

    long frames = 0;
    // The cap stops a playback that never finishes from hanging the test; the mode check after the
    // loop then fails.
    while (modes.mode() == ModeRunner::Mode::Watch && frames < 20000) {
        ASSERT_TRUE(modes.Frame(ev, 1.0 / 60.0));
        ++frames;
    }
    EXPECT_EQ(modes.mode(), ModeRunner::Mode::Play) << "a fresh game after the run";
    EXPECT_EQ(modes.code(), 0);
    EXPECT_EQ(host.opened, 1) << "one screen throughout";

    // The program ends in play: a window keeps that run too, a page does not.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(modes.Frame(ev, 1.0 / 60.0));
    modes.Close();
    // The watched run is the first file in both cases. Closing adds a second for the window, while
    // the page stays at one.
    EXPECT_EQ(RunsIn(folder.Path()), c.saveOnClose ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ModesTest,
                         ::testing::Values(HostCase{"Window", true, true}, HostCase{"Page", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModesBench, RunsItsFramesAndEnds) {
    TempFolder folder;
    Options given;
    given.seed = 4;
    given.benchFrames = 40;
    ModeRunner::Traits traits;
    traits.dataDir = folder.Path();
    TestHost host;
    ModeRunner modes(given, host, traits);
    ASSERT_EQ(modes.Open(), 0);
    ASSERT_EQ(modes.mode(), ModeRunner::Mode::Bench);
    // No input and no elapsed time: the bench must advance by its own frame count.
    const WindowEvents ev;
    // Starts at 1 because the loop body doesn't count the last call, the one that returns false:
    // 39 calls return true and the 40th ends it, though it too is drawn and timed.
    int frames = 1;
    while (modes.Frame(ev, 0.0)) ++frames;
    EXPECT_EQ(frames, 40);
    EXPECT_TRUE(modes.benchDone());
    EXPECT_EQ(modes.times().Count(), 40u);
    EXPECT_EQ(host.drawn, 40);
    EXPECT_EQ(RunsIn(folder.Path()), 0u) << "a bench keeps no run";
}

TEST(ModesPlay, F3ShowsAndHidesTheFrameGraph) {
    TempFolder folder;
    Options given;
    given.seed = 4;
    given.seedGiven = true;
    given.snakes = 4;
    ModeRunner::Traits traits;
    traits.dataDir = folder.Path();
    TestHost host;
    ModeRunner modes(given, host, traits);
    ASSERT_EQ(modes.Open(), 0);
    ASSERT_EQ(modes.mode(), ModeRunner::Mode::Play);
    WindowEvents ev;
    // Runs one frame, with or without an F3 press, and returns how many UI items it drew. The flag
    // is set on each call, so a press lasts one frame.
    const auto uiAfter = [&](bool toggle) {
        ev.frameGraphToggled = toggle;
        EXPECT_TRUE(modes.Frame(ev, 1.0 / 60));
        return host.lastUi;
    };
    // The counts below are compared with each other, so the screen's own item count has to be
    // steady first.
    for (int i = 0; i < 10; ++i) uiAfter(false);  // the start screen settles
    const size_t plain = uiAfter(false);
    const size_t shown = uiAfter(true);
    EXPECT_GE(shown, plain + 2) << "its back and the budget line";
    EXPECT_GT(uiAfter(false), shown) << "it stays until F3 again, a bar more each frame";
    // Exactly the earlier count: hiding the graph removes its back, its line and all its bars.
    EXPECT_EQ(uiAfter(true), plain);
}

// What the recorder sees of each frame is what playback feeds: fed through another driver, the
// frames end on the positions they were recorded with, and a tap that finds no button stops.
class Tape final : public StepRecorder {
  public:
    // Takes a copy, so the frame outlives the step that produced it and can be fed to another
    // driver later.
    void BeforeFrame(const StepInput& in) override { frames.push_back(in); }
    // Counted apart from the inputs, so the test can tell that each recorded frame was also
    // completed.
    void AfterFrame() override { ++ran; }
    std::vector<StepInput> frames;
    size_t ran = 0;
};

// Plays 600 recorded frames and one more under the autopilot, then feeds the tape to a second
// session with the same seed and snake count, and compares position checksums.
TEST(StepSeam, FedFramesEndWhereTheRecordedOnesDid) {
    TempFolder folder;
    Options o;
    o.seed = 5;
    o.snakes = 4;
    ScreenMetrics screen;
    screen.pixels = {720, 1280};
    Tape tape;
    uint64_t recorded = 0;
    {
        // Each session gets its own data folder, so nothing the first one saves can affect the
        // second.
        Session session(o, folder.Path() / "play");
        HostDriver host(session);
        host.Fit(screen, UiFloors::DesktopWindow());
        Autopilot pilot(session.engine());
        // The pilot acts before each frame is recorded, so its steering and taps are on the tape
        // and the playback below needs no pilot.
        host.beforeFrame = [&] { pilot.BeforeFrame(); };
        host.Record(&tape);
        for (int i = 0; i < 600; ++i) host.Step();
        host.Record(nullptr);
        // The checksum is taken after this step, so it covers 601 frames while the tape holds 600.
        host.Step();  // not recorded
        recorded = HostDriver::PositionChecksum(session.engine());
    }
    ASSERT_EQ(tape.frames.size(), 600u);
    EXPECT_EQ(tape.ran, 600u);
    size_t taps = 0, steered = 0;
    for (const StepInput& in : tape.frames) {
        taps += in.taps.size();
        steered += in.stick != Vec2(0.0f) ? 1 : 0;
        // Snapping a value already snapped must not change it; otherwise playback would steer by
        // slightly different axes and the positions would drift apart.
        EXPECT_EQ(SnapAxes(in.stick), in.stick) << "the record holds the snapped axes the game read";
        EXPECT_GT(in.dt, 0.0f);
    }
    EXPECT_GT(taps, 0u) << "the start tap";
    // Guards against an empty proof: a run without steering could match even if the stick were
    // never fed.
    EXPECT_GT(steered, 100u);

    Session session(o, folder.Path() / "playback");
    HostDriver host(session);
    host.Fit(screen, UiFloors::DesktopWindow());
    for (const StepInput& in : tape.frames) ASSERT_TRUE(host.Feed(in));
    // The unrecorded frame went by with the stick as it was.
    StepInput last = tape.frames.back();
    // Feeds frame 601 from the last recorded input: the stick is kept, but a tap in it must not be
    // made twice.
    last.taps.clear();
    ASSERT_TRUE(host.Feed(last));
    EXPECT_EQ(HostDriver::PositionChecksum(session.engine()), recorded);

    const long long frames = session.engine().time().frameCount;
    StepInput stray = last;
    // A point far off the screen, where no button can be. Feed has to refuse it before running the
    // frame, so the frame count must not move.
    stray.taps = {Vec2(-500.0f, -500.0f)};
    EXPECT_FALSE(host.Feed(stray));
    EXPECT_EQ(session.engine().time().frameCount, frames) << "no frame on a tap the record cannot place";
}

}  // namespace
}  // namespace coil
