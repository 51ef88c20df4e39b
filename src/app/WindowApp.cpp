#include "app/WindowApp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/Session.h"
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
#include "snake/Snake.h"

namespace coil {

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Screen-space UI is laid out for the canvas's reference resolution; a screen of another
// size scales it by the smaller of the two ratios, so it keeps its proportions.
struct UiScale {
    float scale = 1.0f;
    Vec2 logical{720, 1280};
};

UiScale ComputeUiScale(Engine& engine, glm::ivec2 drawable) {
    Vec2 reference{720, 1280};
    if (Canvas* c = engine.FindObjectOfType<Canvas>(true)) reference = c->referenceResolution;
    UiScale s;
    s.scale = std::max(0.05f, std::min(static_cast<float>(drawable.x) / reference.x,
                                       static_cast<float>(drawable.y) / reference.y));
    s.logical = Vec2(static_cast<float>(drawable.x), static_cast<float>(drawable.y)) / s.scale;
    return s;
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

// A setting with a few allowed values; anything else is named once and the default used.
int ReadChoice(const Settings& settings, const std::string& key, int fallback,
               std::initializer_list<int> allowed) {
    if (!settings.HasKey(key)) return fallback;
    const int value = settings.GetInt(key, fallback);
    if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return value;
    std::string list;
    for (int a : allowed) list += (list.empty() ? "" : " or ") + std::to_string(a);
    std::fprintf(stderr, "coil: settings: \"%s\" is %d, expected %s; using %d\n", key.c_str(), value,
                 list.c_str(), fallback);
    return fallback;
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

void BuildFrame(Engine& engine, DrawList& list, const PauseControl& pause, const UiScale& ui) {
    BuildDrawList(engine, list);
    pause.AddUi(list, ui.logical);
    ScaleUi(list, ui.scale);
}

void DrawFrame(SdlWindow& window, Engine& engine, DrawList& list, const PauseControl& pause,
               const UiScale& ui, glm::ivec2 drawable) {
    BuildFrame(engine, list, pause, ui);
    window.Renderer().Render(list, drawable.x, drawable.y);
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int RunWindow(const Options& o) {
    const bool screenshot = !o.screenshot.empty();
    const bool tool = screenshot || o.benchFrames > 0;
    std::string why;
    SdlWindow window;
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.hidden = screenshot;
    wo.fitToDisplay = !screenshot;  // a picture has the size asked for, whatever the display
    wo.vsync = o.benchFrames == 0;
    if (!window.Create(wo, why)) {
        std::fprintf(stderr, "coil: %s\n", why.c_str());
        std::fprintf(stderr, "coil: without a display, try: coil --headless --seconds 60\n");
        return 3;
    }

    const std::filesystem::path dataDir =
        o.dataDir.empty() ? Settings::DefaultDataDir() : std::filesystem::path(o.dataDir);
    OpenAlAudio audio;  // outlives the session's engine, which points at it
    Session session(o, dataDir);
    Engine& engine = session.engine();
    Settings& settings = session.settings();

    SdlHaptics haptics(window);
    haptics.enabled = ReadChoice(settings, "haptics", 1, {0, 1}) != 0;
    engine.haptics = &haptics;
    const int cap = ReadChoice(settings, "frameCap", 60, {30, 60});
    window.SetFrameCap(o.benchFrames > 0 ? 0 : cap);
    // No sound device (CI, Xvfb) means silence and one line; a picture needs no sound.
    const auto logLine = [](const std::string& line) { std::fprintf(stderr, "coil: %s\n", line.c_str()); };
    if (!screenshot) audio.Open(logLine);
    audio.SetVolume(VolumeSetting(settings, logLine));
    engine.audio = &audio;

    // In play the fixed step follows the display (see FramePacing.h); the tools keep the
    // data's step so that a seed gives the same run on every machine.
    const FramePacing pacing = tool ? FramePacing{engine.time().fixedDeltaTime, 0, 0.0f}
                                    : PaceFor(window.RefreshRate(), cap, engine.time().fixedDeltaTime);
    engine.time().fixedDeltaTime = pacing.fixedStep;

    PointerRouter router(engine);
    router.leftHanded = ReadChoice(settings, "leftHanded", 0, {0, 1}) != 0;
    PauseControl pause;
    PlayerKiller killer(o.killPlayerAt);

    DrawList list;
    glm::ivec2 drawable = window.DrawableSize();
    UiScale ui = ComputeUiScale(engine, drawable);
    engine.screenSize = ui.logical;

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
            DrawFrame(window, engine, list, pause, ui, drawable);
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
            BuildFrame(engine, list, pause, ui);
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

    WindowEvents ev;
    auto previous = Clock::now();
    while (window.PollEvents(ev)) {
        if (ev.resized || window.DrawableSize() != drawable) {
            drawable = window.DrawableSize();
            ui = ComputeUiScale(engine, drawable);
            engine.screenSize = ui.logical;
        }
        if (ev.focusLost) pause.Pause(PauseControl::Reason::FocusLost);
        if (ev.backgrounded) pause.Pause(PauseControl::Reason::Background);
        if (ev.backPressed) pause.Toggle();
        for (const PointerEvent& p : ev.pointers) {
            const PointerChange change = p.phase == PointerPhase::Down   ? PointerChange::Down
                                         : p.phase == PointerPhase::Move ? PointerChange::Move
                                                                         : PointerChange::Up;
            pause.Route(router, change, p.position / ui.scale, ui.logical, p.isTouch, p.id);
        }
        if (pause.paused()) router.Cancel();  // focus or Escape may have paused with no pointer event
        audio.SetMuted(pause.paused());       // paused, unfocused or in the background
        router.SetKeyAxes(ev.keyAxes);
        router.SetPadAxes(ev.stickAxes);

        const auto now = Clock::now();
        const float dt =
            pacing.Snap(static_cast<float>(std::chrono::duration<double>(now - previous).count()));
        previous = now;
        if (!pause.paused()) {
            router.Apply();
            killer.BeforeFrame(engine);
        }
        pause.Advance(engine, dt);
        DrawFrame(window, engine, list, pause, ui, drawable);
        window.SwapBuffers();
    }
    return 0;
}

}  // namespace coil
