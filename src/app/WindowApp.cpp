#include "app/WindowApp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ReplayRun.h"
#include "app/Session.h"
#include "hud/WatchButton.h"
#include "app/SettingsScreen.h"
#include "game/Autopilot.h"
#include "match/Player.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/render/SceneView.h"
#include "platform/sdl/FramePacing.h"
#include "platform/sdl/SdlHaptics.h"
#include "platform/sdl/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PauseControl.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/UiLayout.h"
#include "snake/Snake.h"

namespace coil {

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The UI's scale, logical size and safe area for the window (UiLayout.h); a desktop window
// has one pixel per CSS pixel and no insets.
UiLayout FitUi(Engine& engine, glm::ivec2 drawable, PauseControl& pause) {
    ScreenMetrics screen;
    screen.pixels = Vec2(drawable);
    UiNeeds needs;
    if (const Canvas* c = engine.FindObjectOfType<Canvas>(true)) needs = NeedsOf(*c, pause.buttonSize);
    const UiLayout ui = UiLayout::Compute(screen, needs, UiFloors::DesktopWindow());
    engine.screenSize = ui.logical;
    engine.safeInsets = ui.safe;
    pause.safe = ui.safe;
    return ui;
}

void ScaleUi(DrawList& list, float scale) {
    for (auto& item : list.ui) {
        if (item.isText) {
            item.text.position *= scale;
            item.text.pixelHeight *= scale;
        } else {
            item.rect.position *= scale;
            item.rect.size *= scale;
            item.rect.cornerRadius *= scale;
        }
    }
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

void BuildFrame(Engine& engine, DrawList& list, const SettingsScreen& host, const UiLayout& ui) {
    BuildDrawList(engine, list);
    host.AddUi(list, ui.logical);
    ScaleUi(list, ui.scale);
}

void DrawFrame(SdlWindow& window, Engine& engine, DrawList& list, const SettingsScreen& host,
               const UiLayout& ui, glm::ivec2 drawable) {
    BuildFrame(engine, list, host, ui);
    window.Renderer().Render(list, drawable.x, drawable.y);
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Plays a recorded run in the window at the recorded screen, one recorded frame per display
// frame; 0 when it ends on the record (or the window is closed), 4 when it leaves it.
int PlayInWindow(SdlWindow& window, Engine& engine, const SettingsScreen& host, ReplaySetup& setup, bool& closed) {
    DrawList list;
    ReplayPlayer player(setup.replay);
    WindowEvents ev;
    while (window.PollEvents(ev)) {
        const PlayResult result = PlayFrame(engine, player);
        if (result == PlayResult::Diverged) return 4;
        if (result == PlayResult::Ended) {
            std::printf("coil replay: %u fixed steps, ended on the recorded checksum\n", player.frame());
            return 0;
        }
        const glm::ivec2 drawable = window.DrawableSize();
        UiLayout ui;
        ui.logical = setup.replay.start.screen;
        ui.safe = setup.replay.start.safe;
        ui.scale = static_cast<float>(drawable.x) / ui.logical.x;
        DrawFrame(window, engine, list, host, ui, drawable);
        window.SwapBuffers();
    }
    closed = true;
    return 0;
}

// One window and one session: play, a tool, or a replay. Play that ends on the end screen's
// Watch sets `watch` to the saved run; closing the window sets `closed`.
int RunSession(const Options& given, std::filesystem::path& watch, bool& closed) {
    // A replay opens at its own screen with its own start; a bad file needs no window.
    ReplaySetup replay;
    if (!given.replay.empty())
        if (const int code = PrepareReplay(given, replay)) return code;
    const Options& o = given.replay.empty() ? given : replay.options;
    const bool screenshot = !o.screenshot.empty();
    const bool tool = screenshot || o.benchFrames > 0;
    std::string why;
    SdlWindow window;
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.hidden = screenshot;
    wo.needsDisplay = !tool;        // only the tools may draw where nobody sees
    wo.fitToDisplay = !screenshot && o.replay.empty();  // a picture or a replay has its own size
    wo.vsync = o.benchFrames == 0;
    if (!window.Create(wo, why)) {
        std::fprintf(stderr, "coil: %s\n", why.c_str());
        std::fprintf(stderr, "coil: without a display, try: coil --headless --seconds 60\n");
        return 3;
    }

    const std::filesystem::path dataDir = !o.replay.empty() ? replay.dataDir
                                          : o.dataDir.empty() ? Settings::DefaultDataDir()
                                                              : std::filesystem::path(o.dataDir);
    OpenAlAudio audio;  // outlives the session's engine, which points at it
    Session session(o, dataDir);
    Engine& engine = session.engine();
    Settings& settings = session.settings();

    SdlHaptics haptics(window);
    engine.haptics = &haptics;
    // No sound device (CI, Xvfb) means silence and one line; a picture needs no sound.
    if (!screenshot)
        audio.Open([](const std::string& line) { std::fprintf(stderr, "coil: %s\n", line.c_str()); });
    engine.audio = &audio;
    PointerRouter router(engine);
    PauseControl pause;
    SettingsScreen host(engine, settings, pause);  // in front of the pause control
    const float dataStep = engine.time().fixedDeltaTime;
    FramePacing pacing;
    // At start and at every change on the settings screen.
    const auto apply = [&](const SettingsValues& v) {
        haptics.enabled = v.haptics;
        router.leftHanded = v.leftHanded;
        window.SetFrameCap(o.benchFrames > 0 ? 0 : v.frameCap);
        audio.SetVolume(static_cast<float>(v.volume) / 100.0f);
        // In play the fixed step follows the display (see FramePacing.h); the tools keep the
        // data's step so that a seed gives the same run on every machine.
        pacing = tool ? FramePacing{dataStep, 0, 0.0f} : PaceFor(window.RefreshRate(), v.frameCap, dataStep);
        engine.time().fixedDeltaTime = pacing.fixedStep;
    };
    apply(host.values());
    host.onChanged = apply;
    if (o.openSettings) host.Open();
    PlayerKiller killer(o.killPlayerAt);

    DrawList list;
    glm::ivec2 drawable = window.DrawableSize();
    UiLayout ui = FitUi(engine, drawable, pause);

    if (!o.replay.empty()) {
        if (const int code = StartPlayback(replay, session)) return code;
        return PlayInWindow(window, engine, host, replay, closed);
    }
    if (tool) {
        // Seeded play at fixed frame steps, steered by the autopilot.
        Autopilot pilot(engine);
        pilot.tapRetry = o.benchFrames > 0;
        const float dt = engine.time().fixedDeltaTime;
        if (screenshot) {
            const long frames = static_cast<long>(o.after / dt + 0.5f);
            for (long i = 0; i < frames; ++i) {
                router.Apply();  // places the joystick as in play; the autopilot's axes come after
                pilot.BeforeFrame();
                killer.BeforeFrame(engine);
                engine.Frame(dt);
            }
            // --after 0 shows the start screen as the game opens: one frame, no tap.
            if (frames == 0) engine.Frame(dt);
            DrawFrame(window, engine, list, host, ui, drawable);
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
            router.Apply();
            pilot.BeforeFrame();
            killer.BeforeFrame(engine);
            const auto t0 = Clock::now();
            engine.Frame(dt);
            const auto t1 = Clock::now();
            BuildFrame(engine, list, host, ui);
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
        return 0;
    }

    RunRecorder recorder(engine, StartOf(o, session));
    WindowEvents ev;
    auto previous = Clock::now();
    while (window.PollEvents(ev)) {
        if (ev.resized || window.DrawableSize() != drawable) {
            drawable = window.DrawableSize();
            ui = FitUi(engine, drawable, pause);
        }
        if (ev.focusLost) pause.Pause(PauseControl::Reason::FocusLost);
        if (ev.backgrounded) pause.Pause(PauseControl::Reason::Background);
        if (ev.backPressed) host.Back();
        for (const PointerEvent& p : ev.pointers) {
            const PointerChange change = p.phase == PointerPhase::Down   ? PointerChange::Down
                                         : p.phase == PointerPhase::Move ? PointerChange::Move
                                                                         : PointerChange::Up;
            host.Route(router, change, p.position / ui.scale, ui.logical, p.isTouch, p.id);
        }
        // Focus or Escape may have paused with no pointer event.
        if (pause.paused() || host.open()) router.Cancel();
        audio.SetMuted(pause.paused() || host.open());  // paused, unfocused or in the background
        router.SetKeyAxes(ev.keyAxes);
        router.SetPadAxes(ev.stickAxes);

        const auto now = Clock::now();
        const float dt =
            pacing.Snap(static_cast<float>(std::chrono::duration<double>(now - previous).count()));
        previous = now;
        if (!pause.paused() && !host.open()) {
            router.Apply();
            killer.BeforeFrame(engine);
        }
        host.Advance(dt);
        if (engine.hostRequest == WatchButton::kRequest) break;
        DrawFrame(window, engine, list, host, ui, drawable);
        window.SwapBuffers();
    }
    closed = engine.hostRequest != WatchButton::kRequest;
    engine.hostRequest.clear();
    std::string unsaved;
    if (const auto saved = SaveRun(dataDir, recorder.Finish(), unsaved))
        watch = closed ? std::filesystem::path() : *saved;
    else
        std::fprintf(stderr, "coil: the run's replay was not saved: %s\n", unsaved.c_str());
    return 0;
}

}  // namespace

int RunWindow(const Options& o) {
    // Watch plays the run just ended, then a fresh game starts; each in a session of its own,
    // since a scene's state is the process's.
    std::filesystem::path watch;
    bool closed = false;
    int code = RunSession(o, watch, closed);
    while (code == 0 && !closed && !watch.empty()) {
        Options replay = o;
        replay.replay = watch.string();
        watch.clear();
        code = RunSession(replay, watch, closed);
        if (code == 4) code = 0;  // said in its line; the player goes on playing
        if (code == 0 && !closed) code = RunSession(o, watch, closed);
    }
    return code;
}

}  // namespace coil
