/*
 * Runs one session at a time as play, as a replay being watched, or as a seeded bench run. Open
 * picks the kind from the options, and the host then calls Frame once per displayed frame until it
 * returns false. Frame goes by mode_, which OpenSession sets and CloseSession clears. A session
 * can be swapped for another inside a frame: the end screen's request saves the run and plays it
 * back, and a watch may give way to a fresh game. The replay's setup is held apart from the
 * session because the watch session is opened from it.
 */
#include "app/Modes.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "app/HostDriver.h"
#include "app/ReplayRun.h"
#include "app/ReplayWatch.h"
#include "app/Session.h"
#include "app/SettingsScreen.h"
#include "flow/Player.h"
#include "game/Autopilot.h"
#include "hud/WatchButton.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/host/WindowEvents.h"
#include "platform/log/CrashReport.h"
#include "snake/Snake.h"

namespace coil {

namespace fs = std::filesystem;

namespace {

// The steady clock has no meaningful zero and does not jump when the system time is set, so only
// differences between two calls count.
double NowMs() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

}  // namespace

SettingsValues ModeHost::Defaults() const {
    return {};
}

// openedAt_ is the zero of the time line handed to quality_ and covers the whole runner, not one
// session.
ModeRunner::ModeRunner(const Options& given, ModeHost& host, Traits traits)
    : given_(given), host_(host), traits_(std::move(traits)) {
    if (given_.benchFrames > 0) times_ = FrameTimes(static_cast<size_t>(given_.benchFrames));
    openedAt_ = NowMs();
}

ModeRunner::~ModeRunner() {
    CloseSession();
}

// Returns 0 once a session is open, otherwise the first non-zero code from the replay check, the
// display or the start of playback.
int ModeRunner::Open() {
    if (!given_.replay.empty()) {
        // A bad file needs no window.
        setup_ = std::make_unique<ReplaySetup>();
        if (const int code = PrepareReplay(given_, *setup_)) return code;
        if (const int code = host_.OpenDisplay(given_)) return code;
        std::optional<uint32_t> from;
        if (given_.watchFrom >= 0) from = static_cast<uint32_t>(given_.watchFrom);
        return StartWatching(from, traits_.watchThenPlay);
    }
    if (const int code = host_.OpenDisplay(given_)) return code;
    // A screenshot without a bench count also runs as Bench, so the autopilot plays up to the
    // moment of the picture.
    if (!given_.screenshot.empty() || given_.benchFrames > 0) {
        OpenSession(given_, traits_.dataDir, Mode::Bench);
        return 0;
    }
    OpenFreshGame();
    return 0;
}

// Works on a copy: the world chosen here never lands in given_, so the next fresh game can choose
// another.
void ModeRunner::OpenFreshGame() {
    // Every fresh game is a new world unless the seed was named.
    Options play = given_;
    play.replay.clear();
    ChooseWorld(play);
    if (!play.seedGiven)
        std::printf("coil: seed %llu (%s%llu opens this world again)\n", play.seed, host_.SeedHint(),
                    play.seed);
    OpenSession(play, traits_.dataDir, Mode::Play);
}

// Replaces whatever is open. The order matters: the driver is built on the session, the settings
// callback and the fit need the driver, and the frame hooks and recorder come last.
bool ModeRunner::OpenSession(const Options& o, const fs::path& dataDir, Mode mode) {
    CloseSession();
    session_ = std::make_unique<Session>(o, dataDir);
    options_ = o;
    sessionDir_ = dataDir;
    seed_ = o.seed;
    mode_ = mode;
    killed_ = false;
    list_ = DrawList{};
    quality_ = QualityStep{};  // a new session starts on every effect its settings allow
    Engine& engine = session_->engine();
    // Borrowed from the host, which must outlive the session.
    engine.haptics = &host_.Haptics();
    engine.audio = &host_.Audio();
    if (mode != Mode::Bench) host_.PlayOpened(*session_);
    driver_ = std::make_unique<HostDriver>(*session_, host_.Defaults());
    const bool bench = mode == Mode::Bench;
    // At start and at every change on the settings screen.
    driver_->OnSettings([this, bench](const SettingsValues& v) {
        // OnSettings calls this at once, so quality_ has to be reset before it; a reset afterwards
        // would lose the mode set here.
        quality_.SetMode(v.effects);
        host_.ApplySettings(v, bench);
    });
    // A picture shows the screen over the moment it was taken; play starts under it.
    if (o.openSettings && mode == Mode::Play) driver_->settingsScreen().Open();
    Fit();
    // Watching takes no recorder and no hook from here; StartWatching adds the ReplayWatch.
    if (mode == Mode::Watch) return true;

    const auto kill = [this] {
        // --kill-player-at: the player's snake dies once game time gets there.
        Engine& e = session_->engine();
        // A negative time turns this off. killed_ is set only after a death, so if the time comes
        // while no living snake is there, each later frame tries again.
        if (options_.killPlayerAt < 0.0f || killed_ || e.time().time < options_.killPlayerAt) return;
        Player* player = e.FindObjectOfType<Player>();
        if (player == nullptr || !player->playerSnake || player->playerSnake->dead()) return;
        player->playerSnake->Die(nullptr);
        killed_ = true;
    };
    if (mode == Mode::Bench) {
        // Seeded play one fixed step per frame, steered by the autopilot, recorded as play is
        // (the record snaps the stick) so that a seed plays the same; nothing is kept.
        pilot_ = std::make_unique<Autopilot>(engine);
        pilot_->tapRetry = o.benchFrames > 0;
        recorder_ = std::make_unique<RunRecorder>(*driver_, StartOf(o, *session_));
        driver_->beforeFrame = [this, kill] {
            pilot_->BeforeFrame();
            kill();
            frameStartMs_ = NowMs();  // the autopilot is no part of the game's cost
        };
        return true;
    }
    driver_->beforeFrame = [this, kill] {
        kill();
        if (options_.crashAt >= 0.0f && session_->engine().time().time >= options_.crashAt)
            crash::CrashForTesting();
    };
    // With a folder the recorder can stream as it goes; with the empty path SaveRun has to write
    // the bytes itself.
    recorder_ = std::make_unique<RunRecorder>(*driver_, StartOf(o, *session_),
                                              traits_.streamRuns ? dataDir : fs::path());
    return true;
}

// Works with nothing open too, since resetting an empty pointer does nothing. It leaves setup_
// alone on purpose: StartWatching passes OpenSession references into it, and they must survive
// this call. A run to be kept needs SaveRun first, while recorder_ is still there.
void ModeRunner::CloseSession() {
    // Everything that points at the engine goes before it.
    recorder_.reset();
    watch_.reset();
    pilot_.reset();
    driver_.reset();
    session_.reset();
    mode_ = Mode::None;
}

void ModeRunner::Fit() {
    // Remembered so that a frame notices a changed drawable even when no resize event came.
    drawable_ = host_.Drawable();
    if (driver_) driver_->Fit(host_.Screen(), host_.Floors());
}

// Needs setup_ filled by PrepareReplay. When playback cannot start, the code is returned even if a
// fresh game was opened in its place.
int ModeRunner::StartWatching(std::optional<uint32_t> from, bool thenPlay) {
    thenPlay_ = thenPlay;
    watchMs_.clear();
    OpenSession(setup_->options, setup_->dataDir, Mode::Watch);
    if (const int code = StartPlayback(*setup_, *session_)) {
        CloseSession();
        setup_.reset();
        if (thenPlay) OpenFreshGame();  // said in its line; the player goes on with a fresh game
        return code;
    }
    watch_ = std::make_unique<ReplayWatch>(*driver_, setup_->replay, from);
    watch_->SetSpeed(setup_->options.watchSpeed);
    return 0;
}

// A negative from means no start frame was named. On false a fresh game is already running, so the
// caller has nothing to reopen.
bool ModeRunner::PlayRun(const std::string& path, long long from) {
    CloseSession();
    Options replay = given_;
    replay.replay = path;
    setup_ = std::make_unique<ReplaySetup>();
    if (PrepareReplay(replay, *setup_) != 0) {
        setup_.reset();
        OpenFreshGame();
        return false;
    }
    std::optional<uint32_t> start;
    if (from >= 0) start = static_cast<uint32_t>(from);
    return StartWatching(start, true) == 0;
}

// Returns the saved path, or an empty string on failure. The recorder is spent either way, so a
// second call finds nothing to save.
std::string ModeRunner::SaveRun() {
    std::string why = "nothing was recorded";
    std::optional<fs::path> saved;
    if (recorder_ && recorder_->Streaming()) {
        saved = recorder_->Save(sessionDir_, why);
    } else if (recorder_) {
        const std::string bytes = recorder_->Finish();
        // The member function hides the free one of the same name, hence the qualifier. Without
        // bytes, why keeps its opening text.
        if (!bytes.empty()) saved = coil::SaveRun(sessionDir_, bytes, why);
        if (saved) host_.RunSaved(bytes, session_ ? session_->engine().time().time : 0.0);
    }
    recorder_.reset();
    if (!saved) {
        std::fprintf(stderr, "coil: the run's replay was not saved: %s\n", why.c_str());
        return {};
    }
    return saved->string();
}

// Saving and the watch's summary both read the live session, so they come before it is closed. Ran
// makes the summary say "left".
void ModeRunner::Close() {
    if (mode_ == Mode::Play && traits_.saveOnClose) SaveRun();
    if (mode_ == Mode::Watch) EndWatch(static_cast<int>(PlayResult::Ran));
    CloseSession();
}

// False tells the host to stop calling.
bool ModeRunner::Frame(const WindowEvents& ev, double realSeconds) {
    if (!session_) return false;
    switch (mode_) {
        case Mode::Play:
            return PlayFrame(ev, realSeconds);
        case Mode::Watch:
            return WatchFrame(ev, realSeconds);
        case Mode::Bench:
            return BenchFrame(ev);
        case Mode::None:
            break;
    }
    return false;
}

bool ModeRunner::PlayFrame(const WindowEvents& ev, double realSeconds) {
    // Fitting comes before the events because Handle divides pointer positions by the fitted
    // scale.
    if (ev.resized || host_.Drawable() != drawable_) Fit();
    driver_->Handle(ev);
    host_.Audio().SetMuted(driver_->Halted());  // paused, unfocused or in the background
    const double t0 = NowMs();
    const int steps = driver_->Advance(realSeconds);
    const double t1 = NowMs();
    Engine& engine = session_->engine();
    if (engine.hostRequest == WatchButton::kRequest) {
        // The end screen's Watch: the run just ended is kept and played back; a fresh game follows.
        engine.hostRequest.clear();
        // Copied out now, because PlayRun closes this session and its driver.
        const std::optional<uint64_t> from = driver_->runStartFrame();
        const std::string saved = SaveRun();
        if (saved.empty())
            OpenFreshGame();  // said; play goes on
        else
            PlayRun(saved, from ? static_cast<long long>(*from) : -1);
        // engine refers to the session just closed, so the rest of the frame must not run.
        return true;
    }
    if (ev.frameGraphToggled)
        given_.frameGraph = options_.frameGraph = !options_.frameGraph;  // F3, kept for the next game
    // Chosen from earlier frames' costs; this frame is only added after it is drawn.
    list_.effects = quality_.effects();
    driver_->BuildFrame(list_);
    if (options_.frameGraph) graph_.AddTo(list_, driver_->ui().logical, quality_.budgetMs());
    host_.Draw(list_);
    // The CPU's part of the frame: showing it waits for the display.
    const double drawn = NowMs();
    // Logic time is per step: 6 ms for 3 steps counts as 2 ms. Frames without a step are left out,
    // which also avoids dividing by zero.
    if (steps > 0) times_.Add((t1 - t0) / steps, drawn - t1);
    quality_.AddFrame((drawn - openedAt_) / 1000.0, drawn - t0);
    if (options_.frameGraph) graph_.Add(drawn - t0);
    host_.Show();
    return true;
}

bool ModeRunner::WatchFrame(const WindowEvents& ev, double realSeconds) {
    const double start = NowMs();
    // Worked out anew each frame, so a resize needs no Fit(), which would change engine.screenSize
    // in the middle of playback.
    const PictureFit fit = PictureFit::Of(host_.Drawable(), session_->engine().screenSize);
    WindowEvents keys = ev;
    // The driver's Handle, which translates the keys in play, is not called while watching.
    driver_->controls().Translate(keys);
    watch_->Handle(keys, fit);
    const PlayResult result = watch_->Advance(realSeconds);
    host_.Audio().SetMuted(watch_->skipping());
    if (result != PlayResult::Ran || watch_->left()) {
        // Comes before any CloseSession, since the summary reads watch_.
        EndWatch(static_cast<int>(result));
        if (thenPlay_) {
            CloseSession();
            host_.Audio().SetMuted(false);
            OpenFreshGame();
            return true;
        }
        CloseSession();
        return false;
    }
    watch_->BuildFrame(list_, fit);
    host_.Draw(list_);
    host_.Show();
    // Unlike play's times, this includes Show and so any wait for the display.
    if (!watch_->skipping()) watchMs_.push_back(NowMs() - start);
    return true;
}

void ModeRunner::EndWatch(int result) {
    const auto r = static_cast<PlayResult>(result);
    if (r == PlayResult::Diverged) {
        code_ = thenPlay_ ? 0 : 4;  // said in its line; a player goes on playing
        return;
    }
    // How well the host kept the pace chosen: shown game time over real time, per the speed.
    const ReplayWatch& w = *watch_;
    // For example, 40 s of the run shown in 12.5 s at 4x gives 40 / 12.5 / 4 = 0.80 of the chosen
    // speed; no real time gives 0.
    const double real = w.shownRealSeconds();
    const Vec2 drawable = host_.Drawable();
    std::printf(
        "coil replay: %s at fixed step %u of %u (seed %llu); watched at %dx: %.1f s of the run in %.1f s "
        "(%.2f of the speed chosen), %zu frames drawn at %dx%d, median %.1f ms\n",
        r == PlayResult::Ended ? "ended on the recorded checksum" : "left", w.frame(), w.frames(),
        static_cast<unsigned long long>(setup_->replay.start.seed), w.speed(), w.shownGameSeconds(), real,
        real > 0 ? w.shownGameSeconds() / real / w.speed() : 0.0, watchMs_.size(),
        static_cast<int>(drawable.x), static_cast<int>(drawable.y), Median(watchMs_));
    std::fflush(stdout);
}

// Runs one step per call whatever time has passed. With 600 frames asked for, the 600th call
// prints the figures and returns false, as does any call after it.
bool ModeRunner::BenchFrame(const WindowEvents& ev) {
    if (benchDone_) return false;
    if (ev.resized || host_.Drawable() != drawable_) Fit();
    driver_->Step();
    const double t1 = NowMs();
    // Through the interpolating path, as play draws.
    driver_->BuildFrame(list_, true);
    const double built = NowMs();
    host_.Draw(list_);
    // Logic runs from the end of the beforeFrame hook to t1; drawing runs from t1 and contains the
    // list building.
    times_.Add(t1 - frameStartMs_, NowMs() - t1, built - t1);
    host_.Show();
    if (++benchRun_ < given_.benchFrames) return true;
    benchDone_ = true;
    const Vec2 drawable = host_.Drawable();
    std::printf("frames: %d (seed %llu, %dx%d, %s)\n", benchRun_, static_cast<unsigned long long>(seed_),
                static_cast<int>(drawable.x), static_cast<int>(drawable.y), host_.Describe().c_str());
    std::printf("game logic: median %.3f ms, p95 %.3f ms, p99 %.3f ms\n", times_.MedianLogic(),
                times_.P95Logic(), times_.P99Logic());
    std::printf("drawing:    median %.3f ms, p95 %.3f ms, p99 %.3f ms (list building and submission, CPU)\n",
                times_.MedianDraw(), times_.P95Draw(), times_.P99Draw());
    std::printf("  of which list building: median %.3f ms, p99 %.3f ms\n", times_.MedianBuild(),
                times_.P99Build());
    if (const std::string stats = host_.LastFrameStats(); !stats.empty())
        std::printf("last frame: %s\n", stats.c_str());
    std::printf("checksum: %016" PRIx64 "\n", HostDriver::PositionChecksum(session_->engine()));
    std::fflush(stdout);
    return false;
}

bool ModeRunner::Picture(float after, DrawList& list) {
    if (mode_ == Mode::Watch) {
        const double dt = session_->engine().time().fixedDeltaTime;
        // With after 2 at 4x the loop goes on to 8 s of shown game time; the tiny margin absorbs
        // rounding from adding up steps. It also stops when the replay ends, and that last state
        // is pictured.
        PlayResult r = PlayResult::Ran;
        // Unpaced to the start tap, then the seconds asked for at the chosen pace.
        while (r == PlayResult::Ran &&
               (watch_->skipping() || watch_->shownGameSeconds() + 1e-9 < after * watch_->speed()))
            r = watch_->Advance(dt, 1e9);
        if (r == PlayResult::Diverged) {
            code_ = 4;
            return false;
        }
        watch_->BuildFrame(list, PictureFit::Of(host_.Drawable(), session_->engine().screenSize));
        return true;
    }
    Engine& engine = session_->engine();
    const float dt = engine.time().fixedDeltaTime;
    // The half rounds to the nearest step, so a quotient of 99.9999 gives 100 frames rather than
    // 99.
    const long frames = static_cast<long>(after / dt + 0.5f);
    for (long i = 0; i < frames; ++i) driver_->Step();
    // --after 0 shows the start screen as the game opens: one frame, no tap (no step's input).
    if (frames == 0) engine.Frame(dt);
    // Opened only after the steps, because an open settings screen halts the driver and Step would
    // run nothing.
    if (options_.openSettings) driver_->settingsScreen().Open();
    driver_->BuildFrame(list, false);
    return true;
}

// In watch mode this reads watch_ and setup_, so it must be called before the session closes.
std::string ModeRunner::PictureLine(Vec2 drawable, float after) const {
    char line[512];
    const int w = static_cast<int>(drawable.x), h = static_cast<int>(drawable.y);
    if (mode_ == Mode::Watch)
        std::snprintf(line, sizeof line, "(%dx%d, watching at %dx, fixed step %u of %u, seed %llu)", w, h,
                      watch_->speed(), watch_->frame(), watch_->frames(),
                      static_cast<unsigned long long>(setup_->replay.start.seed));
    else
        std::snprintf(line, sizeof line, "(%dx%d, %.1f s of play, seed %llu)", w, h,
                      static_cast<double>(after), static_cast<unsigned long long>(seed_));
    return line;
}

}  // namespace coil
