#include "app/WindowApp.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/HostDriver.h"
#include "app/ReplayRun.h"
#include "app/ReplayWatch.h"
#include "app/Session.h"
#include "app/SettingsScreen.h"
#include "game/Autopilot.h"
#include "hud/WatchButton.h"
#include "flow/Player.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/log/CrashReport.h"
#include "platform/log/StopSignal.h"
#include "platform/render/QualityStep.h"
#include "platform/sdl/SdlHaptics.h"
#include "platform/sdl/Window.h"
#include "platform/ui/FrameGraph.h"
#include "platform/ui/UiLayout.h"
#include "snake/Snake.h"

namespace coil {

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

ScreenMetrics WindowScreen(const SdlWindow& window) {
    // A window point stands for a CSS pixel, so the floors keep their size on a HiDPI
    // display; a desktop window has no insets.
    ScreenMetrics screen;
    screen.pixels = Vec2(window.DrawableSize());
    screen.pixelsPerCss = window.PixelsPerPoint();
    return screen;
}

// The testing aid behind --kill-player-at: the player's snake dies once game time gets there.
class PlayerKiller {
  public:
    explicit PlayerKiller(float at) : at_(at) {}
    void BeforeFrame(Engine& engine) {
        if (at_ < 0.0f || done_ || engine.time().time < at_) return;
        Player* player = engine.FindObjectOfType<Player>();
        if (player == nullptr || !player->playerSnake || player->playerSnake->dead()) return;
        player->playerSnake->Die(nullptr);
        done_ = true;
    }

  private:
    float at_;
    bool done_ = false;
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Watches a recorded run in the window (ReplayWatch.h); 0 when it ends on the record or the
// watcher leaves it (closing the window sets `closed`), 4 when it leaves the record. With a
// screenshot wanted, the picture after `after` seconds of watching instead.
int WatchInWindow(SdlWindow& window, Session& session, OpenAlAudio& audio, ReplaySetup& setup,
                  const Options& o, bool& closed) {
    Engine& engine = session.engine();
    std::optional<uint32_t> from;
    if (o.watchFrom >= 0) from = static_cast<uint32_t>(o.watchFrom);
    ReplayWatch watch(engine, setup.replay, from);
    watch.SetSpeed(o.watchSpeed);
    DrawList list;
    const auto fit = [&] { return PictureFit::Of(Vec2(window.DrawableSize()), engine.screenSize); };
    const auto draw = [&] {
        watch.BuildFrame(list, fit());
        const glm::ivec2 drawable = window.DrawableSize();
        window.Renderer().Render(list, drawable.x, drawable.y);
    };
    if (!o.screenshot.empty()) {
        const double dt = engine.time().fixedDeltaTime;
        PlayResult r = PlayResult::Ran;
        // Unpaced to the start tap, then the seconds asked for at the chosen pace.
        while (r == PlayResult::Ran &&
               (watch.skipping() || watch.shownGameSeconds() + 1e-9 < o.after * watch.speed()))
            r = watch.Advance(dt, 1e9);
        if (r == PlayResult::Diverged) return 4;
        draw();
        std::string why;
        if (!window.Screenshot(o.screenshot, why)) {
            std::fprintf(stderr, "coil: %s\n", why.c_str());
            return 1;
        }
        std::printf("coil: wrote %s (%dx%d, watching at %dx, fixed step %u of %u, seed %llu)\n",
                    o.screenshot.c_str(), window.DrawableSize().x, window.DrawableSize().y, watch.speed(),
                    watch.frame(), watch.frames(), static_cast<unsigned long long>(setup.replay.start.seed));
        return 0;
    }
    WindowEvents ev;
    std::vector<double> frameMs;
    auto previous = Clock::now();
    PlayResult result = PlayResult::Ran;
    while (stop::Requested() == 0 && window.PollEvents(ev)) {
        if (ev.fullscreenToggled) window.SetFullscreen(!window.Fullscreen());
        watch.Handle(ev, fit());
        const auto now = Clock::now();
        result = watch.Advance(std::chrono::duration<double>(now - previous).count());
        previous = now;
        audio.SetMuted(watch.skipping());
        if (result != PlayResult::Ran || watch.left()) break;
        draw();
        window.SwapBuffers();
        if (!watch.skipping()) frameMs.push_back(Ms(Clock::now() - now));
    }
    closed = result == PlayResult::Ran && !watch.left();
    if (result == PlayResult::Diverged) return 4;
    // How well the window kept the pace chosen: shown game time over real time, per the speed.
    const double real = watch.shownRealSeconds();
    std::printf(
        "coil replay: %s at fixed step %u of %u (seed %llu); watched at %dx: %.1f s of the run in %.1f s "
        "(%.2f of the speed chosen), %zu frames drawn at %dx%d, median %.1f ms\n",
        result == PlayResult::Ended ? "ended on the recorded checksum" : "left", watch.frame(),
        watch.frames(), static_cast<unsigned long long>(setup.replay.start.seed), watch.speed(),
        watch.shownGameSeconds(), real, real > 0 ? watch.shownGameSeconds() / real / watch.speed() : 0.0,
        frameMs.size(), window.DrawableSize().x, window.DrawableSize().y, Percentile(frameMs, 0.5));
    std::fflush(stdout);
    return 0;
}

// One session in a window: play, a tool, or a replay. Play left through the end screen's Watch
// sets `watch` to the saved run; closing the window sets `closed`. `kept` holds the window
// from one session to the next, so watching a run and playing again stay in one window; the
// first session creates it.
int RunSession(const Options& given, std::unique_ptr<SdlWindow>& kept, std::filesystem::path& watch,
               long long& watchFrom, bool& closed) {
    // A replay has its own start; a bad file needs no window.
    ReplaySetup replay;
    if (!given.replay.empty())
        if (const int code = PrepareReplay(given, replay)) return code;
    const Options& o = given.replay.empty() ? given : replay.options;
    const bool screenshot = !o.screenshot.empty();
    const bool tool = screenshot || o.benchFrames > 0;
    std::string why;
    if (!kept) {
        WindowOptions wo;
        // A replay opens at the size play would use; its recorded screen is scaled into it.
        wo.width = given.width;
        wo.height = given.height;
        wo.hidden = screenshot;
        wo.needsDisplay = !tool;        // only the tools may draw where nobody sees
        wo.fitToDisplay = !screenshot;  // a picture has the size asked for
        wo.vsync = o.benchFrames == 0;
        kept = std::make_unique<SdlWindow>();
        if (!kept->Create(wo, why)) {
            kept.reset();
            std::fprintf(stderr, "coil: %s\n", why.c_str());
            std::fprintf(stderr, "coil: without a display, try: coil --headless --seconds 60\n");
            return 3;
        }
    }
    SdlWindow& window = *kept;

    const std::filesystem::path dataDir = !o.replay.empty()   ? replay.dataDir
                                          : o.dataDir.empty() ? Settings::DefaultDataDir()
                                                              : std::filesystem::path(o.dataDir);
    OpenAlAudio audio;  // outlives the session's engine, which points at it
    Session session(o, dataDir);
    Engine& engine = session.engine();

    // F11's last choice, or --fullscreen for this start; pictures and benches keep their size.
    if (!tool && (o.fullscreen || session.settings().GetInt("fullscreen", 0) == 1))
        window.SetFullscreen(true);
    SdlHaptics haptics(window);
    engine.haptics = &haptics;
    // No sound device (CI, Xvfb) means silence and one line; a picture needs no sound.
    if (!screenshot)
        audio.Open([](const std::string& line) { std::fprintf(stderr, "coil: %s\n", line.c_str()); });
    engine.audio = &audio;
    HostDriver host(session);
    QualityStep quality;  // play only: pictures and the bench draw every effect
    // At start and at every change on the settings screen.
    host.OnSettings([&](const SettingsValues& v) {
        haptics.enabled = v.haptics;
        quality.SetMode(v.effects);
        window.SetFrameCap(o.benchFrames > 0 ? 0 : v.frameCap);
        audio.SetVolume(static_cast<float>(v.volume) / 100.0f);
    });
    // A picture shows the screen over the moment it was taken; play starts under it.
    if (o.openSettings && !screenshot) host.settingsScreen().Open();
    PlayerKiller killer(o.killPlayerAt);

    DrawList list;
    glm::ivec2 drawable = window.DrawableSize();
    host.Fit(WindowScreen(window), UiFloors::DesktopWindow());

    if (!o.replay.empty()) {
        if (const int code = StartPlayback(replay, session)) return code;
        return WatchInWindow(window, session, audio, replay, o, closed);
    }
    if (tool) {
        // Seeded play one fixed step per frame, steered by the autopilot.
        Autopilot pilot(engine);
        pilot.tapRetry = o.benchFrames > 0;
        // Recorded as headless runs are (the record snaps the stick), so a seed plays the same;
        // the tools keep no file.
        RunRecorder recorder(engine, StartOf(o, session));
        Clock::time_point t0;  // the engine's frame alone: the autopilot is no part of the game's cost
        host.beforeFrame = [&] {
            pilot.BeforeFrame();
            killer.BeforeFrame(engine);
            t0 = Clock::now();
        };
        const float dt = engine.time().fixedDeltaTime;
        if (screenshot) {
            const long frames = static_cast<long>(o.after / dt + 0.5f);
            for (long i = 0; i < frames; ++i) host.Step();
            // --after 0 shows the start screen as the game opens: one frame, no tap.
            if (frames == 0) engine.Frame(dt);
            if (o.openSettings) host.settingsScreen().Open();
            host.BuildFrame(list, false);
            window.Renderer().Render(list, drawable.x, drawable.y);
            if (!window.Screenshot(o.screenshot, why)) {
                std::fprintf(stderr, "coil: %s\n", why.c_str());
                return 1;
            }
            std::printf("coil: wrote %s (%dx%d, %.1f s of play, seed %llu)\n", o.screenshot.c_str(),
                        drawable.x, drawable.y, static_cast<double>(o.after), o.seed);
            return 0;
        }
        std::vector<double> logic, draw, building;
        WindowEvents ev;
        RenderStats last;
        for (int i = 0; i < o.benchFrames; ++i) {
            window.PollEvents(ev);
            host.Step();
            const auto t1 = Clock::now();
            // Through the interpolating path, as play draws.
            host.BuildFrame(list, true);
            const auto built = Clock::now();
            window.Renderer().Render(list, drawable.x, drawable.y);
            const auto t2 = Clock::now();
            window.SwapBuffers();
            logic.push_back(Ms(t1 - t0));
            draw.push_back(Ms(t2 - t1));
            building.push_back(Ms(built - t1));
            last = window.Renderer().LastStats();
        }
        std::printf("frames: %d (seed %llu, %dx%d, %s)\n", o.benchFrames, o.seed, drawable.x, drawable.y,
                    window.GlDescription().c_str());
        std::printf("game logic: median %.3f ms, p99 %.3f ms\n", Percentile(logic, 0.5),
                    Percentile(logic, 0.99));
        std::printf("drawing:    median %.3f ms, p99 %.3f ms (list building and submission, CPU)\n",
                    Percentile(draw, 0.5), Percentile(draw, 0.99));
        std::printf("  of which list building: median %.3f ms, p99 %.3f ms\n", Percentile(building, 0.5),
                    Percentile(building, 0.99));
        std::printf("last frame: %d spheres, %d boxes, %d culled, %d glyphs, %d UI items, %d draw calls\n",
                    last.spheres, last.boxes, last.culled, last.glyphs, last.uiItems, last.drawCalls);
        std::printf("checksum: %016" PRIx64 "\n", HostDriver::PositionChecksum(engine));
        return 0;
    }

    host.beforeFrame = [&] {
        killer.BeforeFrame(engine);
        if (o.crashAt >= 0.0f && engine.time().time >= o.crashAt) crash::CrashForTesting();
    };
    RunRecorder recorder(engine, StartOf(o, session), dataDir);
    WindowEvents ev;
    auto previous = Clock::now();
    const auto opened = previous;
    FrameGraph graph;
    // A stop signal ends play as closing the window does: the run's replay is saved.
    while (stop::Requested() == 0 && window.PollEvents(ev)) {
        if (ev.resized || window.DrawableSize() != drawable) {
            drawable = window.DrawableSize();
            host.Fit(WindowScreen(window), UiFloors::DesktopWindow());
        }
        if (ev.fullscreenToggled && window.SetFullscreen(!window.Fullscreen()))
            session.settings().SetInt("fullscreen", window.Fullscreen() ? 1 : 0);
        host.Handle(ev);
        audio.SetMuted(host.Halted());  // paused, unfocused or in the background
        const auto now = Clock::now();
        host.Advance(std::chrono::duration<double>(now - previous).count());
        previous = now;
        if (engine.hostRequest == WatchButton::kRequest) break;
        list.effects = quality.effects();
        host.BuildFrame(list);
        if (o.frameGraph) graph.AddTo(list, host.ui().logical, quality.budgetMs());
        window.Renderer().Render(list, drawable.x, drawable.y);
        // The CPU's part of the frame: the swap waits for the display.
        const auto drawn = Clock::now();
        quality.AddFrame(std::chrono::duration<double>(drawn - opened).count(), Ms(drawn - now));
        if (o.frameGraph) graph.Add(Ms(drawn - now));
        window.SwapBuffers();
    }
    closed = engine.hostRequest != WatchButton::kRequest;
    engine.hostRequest.clear();
    watchFrom = host.runStartFrame() ? static_cast<long long>(*host.runStartFrame()) : -1;
    std::string unsaved;
    if (const auto saved = recorder.Save(dataDir, unsaved))
        watch = closed ? std::filesystem::path() : *saved;
    else
        std::fprintf(stderr, "coil: the run's replay was not saved: %s\n", unsaved.c_str());
    return 0;
}

}  // namespace

int RunWindow(const Options& given) {
    // A game started from a menu has no terminal: a crash is told in a box.
    crash::SetNotifier([](const char* logPath) {
        const std::string text = *logPath != '\0'
                                     ? std::string("Coil has crashed. The report is in ") + logPath
                                     : std::string("Coil has crashed.");
        std::string why;
        if (!ShowErrorBox("Coil", text.c_str(), why))
            std::fprintf(stderr, "coil: no message box: %s\n", why.c_str());
    });
    // Watch plays the run just ended, then a fresh game starts; each in a session of its own,
    // since a scene's state is the process's. Every fresh game is a new world unless --seed
    // named one. The window stays open through them all.
    const bool play = given.replay.empty() && given.screenshot.empty() && given.benchFrames == 0;
    const auto fresh = [&] {
        Options o = given;
        if (play) {
            ChooseWorld(o);
            if (!o.seedGiven)
                std::printf("coil: seed %llu (--seed %llu opens this world again)\n", o.seed, o.seed);
        }
        return o;
    };
    std::unique_ptr<SdlWindow> window;
    std::filesystem::path watch;
    long long watchFrom = -1;
    bool closed = false;
    int code = RunSession(fresh(), window, watch, watchFrom, closed);
    // A replay or a tool named on the command line ends the program; Watch goes back to playing.
    while (code == 0 && !closed && play && stop::Requested() == 0) {
        if (!watch.empty()) {
            Options replay = given;
            replay.replay = watch.string();
            replay.watchFrom = watchFrom;
            watch.clear();
            code = RunSession(replay, window, watch, watchFrom, closed);
            if (code == 4) code = 0;  // said in its line; the player goes on playing
            if (code != 0 || closed || stop::Requested() != 0) break;
        }
        // Also when the run could not be saved for watching: said, and play goes on.
        code = RunSession(fresh(), window, watch, watchFrom, closed);
    }
    return code;
}

}  // namespace coil
