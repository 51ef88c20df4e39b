#include "app/WindowApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/Session.h"
#include "game/Autopilot.h"
#include "platform/render/SceneView.h"
#include "platform/sdl/SdlHaptics.h"
#include "platform/sdl/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerRouter.h"
#include "snake/Snake.h"
#include "match/Player.h"

namespace coil {

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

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

// The pause control (top left) and, while paused, the overlay that asks for a tap.
constexpr Vec2 kPauseButtonCenter{50, -50};  // from the top-left corner, logical pixels
constexpr float kPauseButtonSize = 64;

Vec2 PauseButtonCenter(Vec2 logical) { return {kPauseButtonCenter.x, logical.y + kPauseButtonCenter.y}; }

bool InPauseButton(Vec2 p, Vec2 logical) {
    const Vec2 c = PauseButtonCenter(logical);
    return std::abs(p.x - c.x) <= kPauseButtonSize * 0.5f && std::abs(p.y - c.y) <= kPauseButtonSize * 0.5f;
}

void AddPauseUi(DrawList& list, Vec2 logical, bool paused) {
    const Vec2 c = PauseButtonCenter(logical);
    list.AddRect({c, Vec2(kPauseButtonSize), {0, 0, 0, 0.35f}, 1.0f, 12.0f, false});
    if (!paused) {
        list.AddRect({c - Vec2(11, 0), Vec2(10, 30), {1, 1, 1, 0.9f}, 1.0f, 2.0f, false});
        list.AddRect({c + Vec2(11, 0), Vec2(10, 30), {1, 1, 1, 0.9f}, 1.0f, 2.0f, false});
        return;
    }
    list.AddRect({logical * 0.5f, logical, {0, 0, 0, 0.55f}, 1.0f, 0.0f, false});
    list.AddText({logical * 0.5f + Vec2(0, 40), 64, "Paused", {1, 1, 1, 1}, TextAlign::Center});
    list.AddText({logical * 0.5f - Vec2(0, 40), 34, "Tap to resume", {1, 1, 1, 0.85f}, TextAlign::Center});
}

struct Frame {
    double logic, draw;
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int RunWindow(const Options& o) {
    const bool tool = !o.screenshot.empty() || o.benchFrames > 0;
    std::string why;
    SdlWindow window;
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.hidden = !o.screenshot.empty();
    wo.vsync = o.benchFrames == 0;
    if (!window.Create(wo, why)) {
        std::fprintf(stderr, "coil: %s\n", why.c_str());
        std::fprintf(stderr, "coil: without a display, try: coil --headless --seconds 60\n");
        return 3;
    }

    const std::filesystem::path dataDir =
        o.dataDir.empty() ? Settings::DefaultDataDir() : std::filesystem::path(o.dataDir);
    Options so = o;
    // Motion is smooth when every displayed frame has run the same number of fixed steps:
    // the fixed step follows the display's refresh rate (60 Hz: 1/60 s) instead of the data's.
    Session session(so, dataDir);
    Engine& engine = session.engine();
    Settings& settings = session.settings();
    const int refresh = window.RefreshRate();
    if (!tool && refresh >= 30 && refresh <= 240) engine.time().fixedDeltaTime = 1.0f / static_cast<float>(refresh);

    SdlHaptics haptics(window);
    haptics.enabled = settings.GetInt("haptics", 1) != 0;
    engine.haptics = &haptics;
    const int cap = settings.GetInt("frameCap", 60);
    window.SetFrameCap(cap == 30 ? 30 : 60);

    PointerRouter router(engine);
    router.leftHanded = settings.GetInt("leftHanded", 0) != 0;

    DrawList list;
    glm::ivec2 drawable = window.DrawableSize();
    UiScale ui = ComputeUiScale(engine, drawable);
    engine.screenSize = ui.logical;

    if (tool) {
        // Seeded play at fixed frame steps, steered by the autopilot.
        Autopilot pilot(engine);
        pilot.tapRetry = o.benchFrames > 0;
        const float dt = engine.time().fixedDeltaTime;
        if (!o.screenshot.empty()) {
            const long frames = static_cast<long>(o.after / dt + 0.5f);
            for (long i = 0; i < frames; ++i) {
                pilot.BeforeFrame();
                engine.Frame(dt);
            }
            BuildDrawList(engine, list);
            ScaleUi(list, ui.scale);
            window.Renderer().Render(list, drawable.x, drawable.y);
            if (!window.Screenshot(o.screenshot, why)) {
                std::fprintf(stderr, "coil: %s\n", why.c_str());
                return 1;
            }
            std::printf("coil: wrote %s (%dx%d, %.1f s of play, seed %llu)\n", o.screenshot.c_str(), drawable.x,
                        drawable.y, static_cast<double>(o.after), o.seed);
            return 0;
        }
        std::vector<double> logic, draw;
        WindowEvents ev;
        for (int i = 0; i < o.benchFrames; ++i) {
            window.PollEvents(ev);
            pilot.BeforeFrame();
            const auto t0 = Clock::now();
            engine.Frame(dt);
            const auto t1 = Clock::now();
            BuildDrawList(engine, list);
            ScaleUi(list, ui.scale);
            window.Renderer().Render(list, drawable.x, drawable.y);
            const auto t2 = Clock::now();
            window.SwapBuffers();
            logic.push_back(Ms(t1 - t0));
            draw.push_back(Ms(t2 - t1));
        }
        std::printf("frames: %d (seed %llu, %dx%d)\n", o.benchFrames, o.seed, drawable.x, drawable.y);
        std::printf("game logic: median %.3f ms, p99 %.3f ms\n", Percentile(logic, 0.5), Percentile(logic, 0.99));
        std::printf("drawing:    median %.3f ms, p99 %.3f ms (list building and submission, CPU)\n",
                    Percentile(draw, 0.5), Percentile(draw, 0.99));
        return 0;
    }

    bool paused = false;
    WindowEvents ev;
    auto last = Clock::now();
    while (window.PollEvents(ev)) {
        if (ev.resized || window.DrawableSize() != drawable) {
            drawable = window.DrawableSize();
            ui = ComputeUiScale(engine, drawable);
            engine.screenSize = ui.logical;
        }
        if (ev.focusLost || ev.backgrounded) paused = true;
        if (ev.backPressed) paused = !paused;
        if (paused) router.Cancel();
        for (const PointerEvent& p : ev.pointers) {
            const Vec2 pos = p.position / ui.scale;
            if (paused) {
                if (p.phase == PointerPhase::Up) paused = false;  // a tap resumes
                continue;
            }
            if (p.phase == PointerPhase::Down && InPauseButton(pos, ui.logical)) {
                paused = true;
                router.Cancel();
                continue;
            }
            if (p.phase == PointerPhase::Down) router.PointerDown(pos, p.isTouch);
            if (p.phase == PointerPhase::Move) router.PointerMove(pos, p.isTouch);
            if (p.phase == PointerPhase::Up) router.PointerUp(pos, p.isTouch);
        }
        router.SetKeyAxes(ev.keyAxes);
        router.SetPadAxes(ev.stickAxes);

        const auto now = Clock::now();
        const float dt = static_cast<float>(std::chrono::duration<double>(now - last).count());
        last = now;
        // Pausing stops the game's clock by not advancing it, so the time scale the
        // tutorial sets stays its own.
        if (!paused) {
            router.Apply();
            engine.Frame(dt);
        }
        BuildDrawList(engine, list);
        AddPauseUi(list, ui.logical, paused);
        ScaleUi(list, ui.scale);
        window.Renderer().Render(list, drawable.x, drawable.y);
        window.SwapBuffers();
    }
    return 0;
}

}  // namespace coil
