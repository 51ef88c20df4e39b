// Watching a run: it opens at the run's start tap with the start screen run unseen, never
// shows a stretch where a tutorial stage stopped time, keeps the pace chosen and ends on the
// recorded checksum at every speed, and a tap or Escape leaves at once.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "app/HostDriver.h"
#include "app/ReplayRun.h"
#include "app/ReplayWatch.h"
#include "app/Session.h"
#include "flow/Player.h"
#include "game/Autopilot.h"
#include "platform/core/Engine.h"
#include "snake/Snake.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;
using coil::test::TempFolder;

constexpr int kIdleFrames = 90;  // on the start screen before the tap
constexpr int kRunFrames = 1500;

// What the record holds beyond the player's input, done alike in play and in playback at the
// same frames: the player's snake dies (the autopilot taps Retry and starts a second run),
// and later a stage that waits for a tap stops time for five seconds.
constexpr long long kDeathFrame = kIdleFrames + 300;
constexpr long long kStopFrom = kIdleFrames + 900, kStopTo = kStopFrom + 250;
void AsTheRecordHasIt(Engine& engine) {
    const long long f = engine.time().frameCount;
    if (f == kDeathFrame)
        if (Player* p = engine.FindObjectOfType<Player>(); p != nullptr && p->playerSnake)
            p->playerSnake->Die(nullptr);
    engine.time().timeScale = f >= kStopFrom && f < kStopTo ? 0.0f : 1.0f;
}

// Two runs played through the host as a player would: a while on the start screen, then the
// autopilot taps start, acknowledges the tutorial's stages, steers and taps Retry.
class ReplayWatchTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        Options o;
        o.seed = 11;
        o.snakes = 4;
        const fs::path dir = folder_->Path() / "play";
        Session session(o, dir);
        HostDriver host(session);
        ScreenMetrics screen;
        screen.pixels = {720, 1280};
        host.Fit(screen, UiFloors::DesktopWindow());
        Engine& engine = session.engine();
        RunRecorder recorder(host, StartOf(o, session));
        Autopilot pilot(engine);
        host.beforeFrame = [&] {
            if (host.frames() >= kIdleFrames) pilot.BeforeFrame();
            AsTheRecordHasIt(engine);
        };
        for (int i = 0; i < kIdleFrames + kRunFrames; ++i) {
            host.Step();
            if (firstStart_ < 0 && host.runStartFrame())
                firstStart_ = static_cast<long long>(*host.runStartFrame());
        }
        if (host.runStartFrame()) lastStart_ = static_cast<long long>(*host.runStartFrame());
        file_ = folder_->Path() / "run.coilrun";
        std::ofstream(file_, std::ios::binary) << recorder.Finish();
    }
    static void TearDownTestSuite() { delete folder_; }

    void SetUp() override {
        ASSERT_GE(firstStart_, kIdleFrames);
        ASSERT_GT(lastStart_, kDeathFrame) << "no second run";
        ASSERT_LT(lastStart_, kStopFrom);
        Options o;
        o.replay = file_.string();
        ASSERT_EQ(PrepareReplay(o, setup_), 0);
        session_.emplace(setup_.options, setup_.dataDir);
        ASSERT_EQ(StartPlayback(setup_, *session_), 0);
        host_.emplace(*session_);
        host_->beforeFrame = [this] { AsTheRecordHasIt(engine()); };
    }
    Engine& engine() { return session_->engine(); }
    Vec2 Pixels(Vec2 ui) const { return ui * fit_.scale + fit_.offset; }  // on the recorded screen
    static WindowEvents TapAt(Vec2 pixels) {
        WindowEvents ev;
        ev.pointers.push_back({PointerPhase::Down, pixels, 1, true});
        return ev;
    }

    static TempFolder* folder_;
    static fs::path file_;
    static long long firstStart_, lastStart_;
    ReplaySetup setup_;
    std::optional<Session> session_;
    std::optional<HostDriver> host_;  // after the session: it goes first
    // A landscape window for a portrait record: the picture is scaled and centred.
    PictureFit fit_ = PictureFit::Of({1600, 900}, {720, 1280});
};
TempFolder* ReplayWatchTest::folder_ = nullptr;
fs::path ReplayWatchTest::file_;
long long ReplayWatchTest::firstStart_ = -1;
long long ReplayWatchTest::lastStart_ = -1;

struct WatchCase {
    const char* name;
    bool hostKnowsStart;  // the latest run's start as play saw it, or the first found in the record
    int speed;
    double hz;  // the display's rate: a slow one draws fewer pictures, not a slower run
};

class WatchSpeed : public ReplayWatchTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(WatchSpeed, OpensAtTheStartTapSkipsStoppedTimeAndEndsOnTheChecksum) {
    const WatchCase& c = GetParam();
    std::optional<uint32_t> from;
    if (c.hostKnowsStart) from = static_cast<uint32_t>(lastStart_);
    ReplayWatch watch(*host_, setup_.replay, from);
    watch.SetSpeed(c.speed);
    const double kDisplay = 1.0 / c.hz;

    // The first picture is the start tap's frame, with the run already begun.
    while (watch.skipping()) ASSERT_EQ(watch.Advance(kDisplay, 1e9), PlayResult::Ran);
    EXPECT_EQ(watch.frame(), static_cast<uint32_t>(c.hostKnowsStart ? lastStart_ : firstStart_) + 1);
    EXPECT_NE(engine().FindObjectOfType<Player>(), nullptr);

    PlayResult r = PlayResult::Ran;
    long stoppedShown = 0, stoppedRun = 0;
    while ((r = watch.Advance(kDisplay, 1e9)) == PlayResult::Ran) {
        if (engine().time().timeScale == 0.0f) ++stoppedRun;
        if (!watch.skipping() && engine().time().timeScale == 0.0f) ++stoppedShown;
    }
    EXPECT_EQ(r, PlayResult::Ended) << "left the record at " << watch.frame();
    EXPECT_EQ(watch.frame(), watch.frames());
    EXPECT_EQ(stoppedShown, 0) << "a stage that stopped time was shown at its pace";
    EXPECT_LE(stoppedRun, 1) << "the 5 s of stopped time take one display frame at most";
    // Every due step runs, however few pictures a display makes: the pace is the one chosen.
    EXPECT_NEAR(watch.shownGameSeconds() / watch.shownRealSeconds(), c.speed, 0.05 * c.speed);
}

const WatchCase kWatchCases[] = {
    {"OneTimesFromThePlayedStart", true, 1, 60},
    {"OneTimesFoundInTheRecord", false, 1, 60},
    {"TwoTimes", true, 2, 60},
    {"FourTimes", true, 4, 60},
    {"OneTimesOnASlowDisplay", true, 1, 9},
    {"FourTimesOnASlowDisplay", true, 4, 9},
};

INSTANTIATE_TEST_SUITE_P(Speeds, WatchSpeed, ::testing::ValuesIn(kWatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayWatchTest, TheSpeedControlChoosesAndAnyOtherTapOrBackLeaves) {
    WindowEvents back;
    back.backPressed = true;
    const std::pair<const char*, WindowEvents> leaves[] = {
        {"a tap on the world", TapAt(Pixels({360, 700}))},
        {"a tap beside the recorded screen", TapAt({20, 450})},
        {"Escape or back", back},
    };
    ReplayWatch watch(*host_, setup_.replay);
    for (int i = 0; i < 30; ++i) watch.Advance(1.0 / 60.0, 1e9);
    ASSERT_FALSE(watch.skipping());
    for (int i = 0; i < static_cast<int>(std::size(ReplayWatch::kSpeeds)); ++i) {
        watch.Handle(TapAt(watch.SpeedBox(i, fit_.window).center * fit_.stripScale), fit_);
        EXPECT_EQ(watch.speed(), ReplayWatch::kSpeeds[i]);
        EXPECT_FALSE(watch.left());
    }
    for (const auto& [name, events] : leaves) {
        SCOPED_TRACE(name);
        ReplayWatch other(*host_, setup_.replay, watch.frame());
        other.Handle(events, fit_);
        EXPECT_TRUE(other.left());
        const uint32_t at = other.frame();
        other.Advance(1.0, 1e9);
        EXPECT_EQ(other.frame(), at) << "nothing more plays once left";
    }
}

TEST_F(ReplayWatchTest, KeysAndPadChooseTheSpeedAndBLeaves) {
    ReplayWatch watch(*host_, setup_.replay);
    watch.SetSpeed(2);
    const auto keys = [&](std::initializer_list<MenuKey> k) {
        WindowEvents ev;
        ev.menuKeys = k;
        watch.Handle(ev, fit_);
        const auto f = watch.Focused(fit_.window);
        return f ? f->id : std::string();
    };
    // The first key shows the focus on the speed chosen; a press chooses the one it is on.
    const std::pair<MenuKey, const char*> moves[] = {
        {MenuKey::Right, "2x"}, {MenuKey::Right, "4x"}, {MenuKey::Right, "4x"},
        {MenuKey::Next, "1x"},  {MenuKey::Left, "1x"},
    };
    for (const auto& [key, focused] : moves) EXPECT_EQ(keys({key}), focused);
    EXPECT_EQ(watch.speed(), 2);
    keys({MenuKey::Confirm});
    EXPECT_EQ(watch.speed(), 1);
    keys({MenuKey::Previous, MenuKey::Confirm});
    EXPECT_EQ(watch.speed(), 4);
    EXPECT_FALSE(watch.left());
    WindowEvents b;
    b.backPressed = true;  // a pad's B, as Escape
    watch.Handle(b, fit_);
    EXPECT_TRUE(watch.left());
}

}  // namespace
}  // namespace coil
