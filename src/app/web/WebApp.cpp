/*
 * Runs the game in a browser page and acts as the host through which the modes draw, sound,
 * vibrate and save. Each animation frame enters at Tick, which waits for storage, builds the mode
 * runner once through Start, then passes it events and elapsed time; the runner calls back into
 * the same object for the display, settings and drawing. Errors thrown by the guarded calls into
 * the modes end in Fail, whose stored message stops all later frames. The two JSON functions read
 * this same state for page scripts, turning the game's bottom-up coordinates into the page's
 * top-down CSS pixels.
 */
#include "app/web/WebApp.h"

#include <emscripten.h>
#include <emscripten/em_js.h>
#ifdef __EMSCRIPTEN_PTHREADS__
#include <emscripten/threading.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/HostDriver.h"
#include "app/ReplayWatch.h"
#include "app/Session.h"
#include "app/SettingsScreen.h"
#include "flow/Player.h"
#include "platform/content/ContentError.h"
#include "platform/content/TextTable.h"
#include "platform/jobs/JobSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/PauseControl.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "services/Progress.h"
#include "snake/Snake.h"

#ifndef COIL_WEB_MAX_WORKERS
// Upper bound on job workers whatever the machine or the options ask for; a build can define its
// own value first.
#define COIL_WEB_MAX_WORKERS 4
#endif

namespace coil {

namespace {

// JavaScript inside: clang-format would split its operators.
// clang-format off
// The system's wish for less motion, where the page reports one.
EM_JS(int, coil_prefers_reduced_motion, (), {
    return typeof matchMedia == 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
});

// Empty text hides the element, which is how Start clears the page's message once the game is up.
// A page without a "status" element is left alone.
EM_JS(void, coil_show_status, (const char* text), {
    var el = document.getElementById("status");
    if (!el) return;
    var message = UTF8ToString(text);
    el.textContent = message;
    el.style.display = message ? "block" : "none";
});
// clang-format on

// The page's safe-area insets in CSS pixels (left, bottom, right, top), as the shell measures
// them from CSS env(safe-area-inset-*); zeros where the page gives none.
// clang-format off
// A link under the canvas that saves the watched run as a file, named for when it was saved
// and how long it ran: coil-run-2026-12-31-1725-2m14s.coilrun.
EM_JS(void, coil_offer_run, (const char* bytes, int size, double seconds, const char* label), {
    const data = HEAPU8.slice(bytes, bytes + size);
    const url = URL.createObjectURL(new Blob([data], {type: "application/octet-stream"}));
    let link = document.getElementById("coil-run-download");
    if (!link) {
        // The link is made once and found again by its id, so a later run replaces the earlier one
        // rather than adding a second link.
        link = document.createElement("a");
        link.id = "coil-run-download";
        link.style.cssText = "position:fixed;left:8px;bottom:8px;z-index:10;color:#cfd8ff;font:14px sans-serif";
        document.body.appendChild(link);
    } else if (link.href) {
        // An object URL keeps its blob in memory until it is revoked or the page goes away, so the
        // previous run is released before the new URL takes its place.
        URL.revokeObjectURL(link.href);
    }
    link.textContent = UTF8ToString(label);
    link.href = url;
    const now = new Date();
    const two = (n) => String(n).padStart(2, "0");
    const length = Math.max(0, Math.round(seconds));
    link.download = "coil-run-" + now.getFullYear() + "-" + two(now.getMonth() + 1) + "-" + two(now.getDate()) +
                    "-" + two(now.getHours()) + two(now.getMinutes()) + "-" + Math.floor(length / 60) + "m" +
                    two(length % 60) + "s.coilrun";
});

// HEAPF32 is indexed in four-byte floats, hence the byte address shifted right by two. A missing
// or non-numeric inset becomes 0, so all four floats are written on every call.
EM_JS(void, coil_safe_insets, (float* out), {
    var v = (Module.coilSafeInsets && Module.coilSafeInsets()) || [0, 0, 0, 0];
    for (var i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = Number(v[i]) || 0;
});
// clang-format on

bool ThreadsAvailable() {
#ifdef __EMSCRIPTEN_PTHREADS__
    // Being built with threads is not enough: the page must also be allowed shared memory, which
    // is known only at run time.
    return emscripten_has_threading_support() != 0;
#else
    return false;
#endif
}

}  // namespace

WebApp::WebApp(const Options& options) : options_(options) {
    // Pages that are not cross-origin isolated get the single-threaded build: jobs run inline.
    if (!ThreadsAvailable()) {
        options_.workers = 1;
    } else {
        // hardware_concurrency may return 0 when the count is unknown, so at least one is assumed.
        const int machine = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
        // Zero workers in the options means "as many as the machine has". With the default limit
        // of 4, an 8-core machine gets 4 for 0, 2 for 2 and 4 for 6.
        const int wanted = options_.workers == 0 ? machine : options_.workers;
        options_.workers = std::clamp(wanted, 1, COIL_WEB_MAX_WORKERS);
    }
    // Mounting comes last here but before any frame: Tick polls Ready() and starts the game only
    // once it holds.
    storage_.Mount(options_.dataDir.empty() ? kDataFolder : options_.dataDir);
}

WebApp::~WebApp() = default;

// The reason must not be empty, because Failed() is judged by error_ having text. After this the
// main loop is cancelled, and a Tick that still arrives returns at once.
void WebApp::Fail(const std::string& why) {
    error_ = why;
    std::fprintf(stderr, "coil: %s\n", why.c_str());
    coil_show_status(("Coil cannot start: " + why).c_str());
    emscripten_cancel_main_loop();
}

// Returns only whether the step finished; a step with a result hands it out through a captured
// variable, as Start and PlayRun do. ContentError is caught first so that its message gets the
// game data prefix. Defined here because only this file uses it.
template <class F>
bool WebApp::Guarded(F&& f) {
    try {
        f();
        return true;
    } catch (const ContentError& e) {
        Fail(std::string("bad game data: ") + e.what());
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    return false;
}

void WebApp::Tick(double nowMs) {
    if (Failed()) return;
    // Until storage is ready each frame returns here without touching lastMs_, so the loading time
    // is never counted as game time.
    if (!modes_) {
        if (!storage_.Ready()) return;
        Start();
        if (Failed() || !modes_) return;
    }
    WindowEvents ev;
    window_.PollEvents(ev);
    // A hidden tab gets no frames; the step clock bounds the time away.
    const double dtMs = lastMs_ < 0 ? 0.0 : nowMs - lastMs_;
    // The first frame has no predecessor (lastMs_ is -1) and gets a step of 0. After that, frames
    // at 1000 and 1016 ms give 16 ms, passed on as 0.016 seconds.
    lastMs_ = nowMs;
    Guarded([&] { modes_->Frame(ev, dtMs / 1000.0); });
    // Runs after the modes' frame so that files written during it are picked up in the same tick.
    storage_.FlushIfChanged();
}

// Called from Tick once storage is ready. It ends either with modes_ set or with Failed() true, so
// it is not tried a second time.
void WebApp::Start() {
    if (!storage_.Persistent())
        std::fprintf(stderr, "coil: settings will not outlive this page: %s\n", storage_.Problem().c_str());
    storage_.FlushIfChanged();  // notes what IndexedDB held before the game touches it

    ModeRunner::Traits traits;
    traits.dataDir = options_.dataDir.empty() ? kDataFolder : options_.dataDir;
    // The page keeps a run in memory and saves it when it is watched (or asked for).
    traits.streamRuns = false;
    traits.saveOnClose = false;
    Options play = options_;
    // The page opens into play even if the options name a replay; recorded runs are started
    // through PlayRun instead.
    play.replay.clear();
    // The runner stays local until Open succeeds, so modes_ is still null if Open calls back into
    // this object. Host functions that use modes_ have to allow for that.
    auto modes = std::make_unique<ModeRunner>(play, *this, traits);
    int code = 0;
    if (!Guarded([&] { code = modes->Open(); }) || code != 0) {
        // OpenDisplay may already have failed with a precise reason; the general message with the
        // code is used only when nothing has been reported yet.
        if (!Failed()) Fail("cannot start (code " + std::to_string(code) + ")");
        return;
    }
    modes_ = std::move(modes);
    const glm::ivec2 drawable = window_.DrawableSize();
    coil_show_status("");
    std::printf("coil: playing in the browser, %dx%d pixels, %d job worker%s, settings %s\n", drawable.x,
                drawable.y, jobs::JobSystem::WorkerCount(), jobs::JobSystem::WorkerCount() == 1 ? "" : "s",
                storage_.Persistent() ? "kept in IndexedDB" : "in memory only");
}

int WebApp::OpenDisplay(const Options&) {
    if (displayOpen_) return 0;  // the canvas stays through every session
    std::string why;
    // The same folder choice as in the constructor's mount and Start's traits. The three must
    // agree, or the cache file would land outside the mounted folder and be lost on reload.
    const std::string folder = options_.dataDir.empty() ? kDataFolder : options_.dataDir;
    // Kept with the settings in IndexedDB, so a reload skips the bake.
    if (storage_.Persistent()) window_.Renderer().SetAtlasCache(folder + "/font-atlas.cache");
    if (!window_.Create(WebWindowOptions{}, why)) {
        Fail(why);
        return 3;
    }
    displayOpen_ = true;
    // Web Audio starts with the first tap; a page without it plays silent, with one line.
    audio_.Open([](const std::string& line) { std::fprintf(stderr, "coil: %s\n", line.c_str()); });
    return 0;
}

SettingsValues WebApp::Defaults() const {
    SettingsValues defaults;
    defaults.reducedMotion = coil_prefers_reduced_motion() != 0;
    return defaults;
}

std::string WebApp::SaveRun() {
    if (!modes_) return {};
    const std::string saved = modes_->SaveRun();
    storage_.FlushIfChanged();
    return saved;
}

// The button text comes from the running session's text table and is empty when there is no
// session.
void WebApp::RunSaved(const std::string& bytes, double seconds) {
    const std::string label =
        modes_ && modes_->session() ? TextOf(modes_->session()->engine(), "SaveRun") : "";
    // The page script copies the bytes out of the heap before it returns, so the caller's string
    // need not outlive this call.
    coil_offer_run(bytes.data(), static_cast<int>(bytes.size()), seconds, label.c_str());
    storage_.FlushIfChanged();
}

bool WebApp::PlayRun(const std::string& path, long long from) {
    if (!modes_ || !modes_->session()) return false;
    bool ok = false;
    // If the step throws, ok keeps its false and the whole page has failed, not just the playback.
    Guarded([&] { ok = modes_->PlayRun(path, from); });
    return ok;
}

void WebApp::ApplySettings(const SettingsValues& v, bool bench) {
    haptics_.enabled = v.haptics;
    audio_.SetVolume(static_cast<float>(v.volume) / 100.0f);
    // Haptics and volume apply on every call, but frame timing changes only when the cap does. A
    // benchmark leaves both the timing and frameCap_ alone, so a later ordinary call still sees
    // the difference and applies it.
    if (v.frameCap == frameCap_ || bench) return;
    frameCap_ = v.frameCap;
    // A 30 fps cap shows every other display frame; the game's step stays the data's.
    emscripten_set_main_loop_timing(EM_TIMING_RAF, frameCap_ == 30 ? 2 : 1);
}

ScreenMetrics WebApp::Screen() const {
    float insets[4] = {};
    coil_safe_insets(insets);
    ScreenMetrics screen;
    screen.pixels = Vec2(window_.DrawableSize());
    // Device pixels per CSS pixel: 1170 pixels across a 390-wide canvas gives 3. A canvas with no
    // width yet falls back to 1 instead of dividing by zero.
    screen.pixelsPerCss = window_.CssSize().x > 0 ? screen.pixels.x / window_.CssSize().x : 1.0f;
    screen.safeCss = {insets[0], insets[1], insets[2], insets[3]};
    return screen;
}

Vec2 WebApp::Drawable() const {
    return Vec2(window_.DrawableSize());
}

void WebApp::Draw(const DrawList& list) {
    // A lost graphics context skips only the drawing; the modes keep receiving frames.
    if (window_.ContextLost()) return;
    const glm::ivec2 drawable = window_.DrawableSize();
    window_.Renderer().Render(list, drawable.x, drawable.y);
}

std::string WebApp::LastFrameStats() {
    const RenderStats s = window_.Renderer().LastStats();
    char line[160];
    std::snprintf(line, sizeof line, "%d spheres, %d boxes, %d culled, %d glyphs, %d UI items, %d draw calls",
                  s.spheres, s.boxes, s.culled, s.glyphs, s.uiItems, s.drawCalls);
    return line;
}

std::string WebApp::Describe() const {
    const int workers = jobs::JobSystem::WorkerCount();
    return std::to_string(workers) + " job worker" + (workers == 1 ? "" : "s");
}

std::string WebApp::BriefJson() const {
    // The driver is taken only while a session exists, so every flag reads false before the game
    // is up.
    HostDriver* driver = modes_ && modes_->session() != nullptr ? modes_->driver() : nullptr;
    bool alive = false;
    if (driver != nullptr)
        if (const Player* player = driver->player()) {
            const Snake* snake = player->playerSnake.get();
            alive = snake != nullptr && snake->head;
        }
    // Written by hand because the values are only true or false and need no escaping.
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    return std::string("{\"ready\":") + flag(driver != nullptr) + ",\"alive\":" + flag(alive) +
           ",\"paused\":" + flag(driver != nullptr && driver->pause().paused()) +
           ",\"settingsOpen\":" + flag(driver != nullptr && driver->settingsScreen().open()) + "}";
}

std::string WebApp::StateJson() const {
    using nlohmann::json;
    // Stand in for the runner's timings and quality before it exists; static so that the
    // references below stay valid.
    static const FrameTimes kNoTimes{0};
    static const QualityStep kNoQuality;
    Session* session = modes_ ? modes_->session() : nullptr;
    HostDriver* driver = modes_ ? modes_->driver() : nullptr;
    const ReplayWatch* watching = modes_ ? modes_->watch() : nullptr;
    const FrameTimes& times = modes_ ? modes_->times() : kNoTimes;
    const QualityStep& quality = modes_ ? modes_->quality() : kNoQuality;
    json state = {{"ready", session != nullptr},
                  {"error", error_},
                  {"started", false},
                  {"alive", false},
                  {"paused", driver && driver->pause().paused()},
                  {"heading", nullptr},
                  {"score", 0},
                  {"frames", times.Count()},
                  {"frameMedianMs", times.MedianTotal()},
                  {"logicMedianMs", times.MedianLogic()},
                  {"drawMedianMs", times.MedianDraw()},
                  {"buildMedianMs", times.MedianBuild()},
                  {"frameP95Ms", times.P95Total()},
                  {"frameMeanMs", times.MeanTotal()},
                  {"effects",
                   {{"mode", quality.mode() == EffectsMode::Auto   ? "auto"
                             : quality.mode() == EffectsMode::Full ? "full"
                                                                   : "low"},
                    {"level", quality.level()}}},
                  {"bench",
                   {{"frames", options_.benchFrames},
                    {"run", modes_ ? modes_->benchRun() : 0},
                    {"done", modes_ && modes_->benchDone()}}},
                  {"threads", {{"supported", ThreadsAvailable()}, {"workers", options_.workers}}},
                  {"storage",
                   {{"ready", storage_.Ready()},
                    {"persistent", storage_.Persistent()},
                    {"pendingWrites", storage_.PendingWrites()}}},
                  {"canvas",
                   {{"cssWidth", window_.CssSize().x},
                    {"cssHeight", window_.CssSize().y},
                    {"width", window_.DrawableSize().x},
                    {"height", window_.DrawableSize().y},
                    {"pixelRatio", window_.PixelRatio()}}},
                  {"buttons", json::array()}};
    state["audio"] = {{"open", audio_.active()}, {"muted", audio_.muted()}, {"volume", audio_.volume()}};
    // Without a session the reply ends here, with the defaults above; fields such as checksum,
    // settings and watch are then absent.
    if (!session) return state.dump();

    Engine& engine = session->engine();
    state["fixedDeltaTime"] = engine.time().fixedDeltaTime;
    // Sixteen hex digits and the terminator. It travels as text because a JavaScript number cannot
    // hold every 64-bit value exactly.
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016llx",
                  static_cast<unsigned long long>(HostDriver::PositionChecksum(engine)));
    state["checksum"] = checksum;
    state["steps"] = driver->steps();
    state["seed"] = modes_->seed();
    if (watching) {
        // Speed boxes are scaled by stripScale to drawable pixels, then by this factor to CSS
        // pixels, and their y is flipped to count from the top.
        const float toPageCss = window_.CssSize().x / static_cast<float>(window_.DrawableSize().x);
        const PictureFit fit = PictureFit::Of(Vec2(window_.DrawableSize()), engine.screenSize);
        json speeds = json::array();
        for (int i = 0; i < static_cast<int>(std::size(ReplayWatch::kSpeeds)); ++i) {
            const ReplayWatch::Box b = watching->SpeedBox(i, fit.window);
            const Vec2 at = b.center * fit.stripScale * toPageCss;
            speeds.push_back(
                {{"speed", ReplayWatch::kSpeeds[i]}, {"x", at.x}, {"y", window_.CssSize().y - at.y}});
        }
        state["watch"] = {{"frame", watching->frame()},
                          {"frames", watching->frames()},
                          {"speed", watching->speed()},
                          {"skipping", watching->skipping()},
                          {"halted", watching->halted()},
                          {"shownGameSeconds", watching->shownGameSeconds()},
                          {"shownRealSeconds", watching->shownRealSeconds()},
                          {"speedButtons", speeds}};
    }
    const SettingsScreen& settingsScreen = driver->settingsScreen();
    const PauseControl& pause = driver->pause();
    const float uiScale = driver->ui().scale;
    const Vec2 logical = driver->ui().logical;
    const SettingsValues& chosen = settingsScreen.values();
    state["settings"] = {
        {Progress::kReachedScore, session->settings().GetInt(Progress::kReachedScore, 0)},
        {Progress::kTutorialCompleted, session->settings().GetInt(Progress::kTutorialCompleted, 0)},
        {"leftHanded", chosen.leftHanded ? 1 : 0},
        {"haptics", chosen.haptics ? 1 : 0},
        {"frameCap", chosen.frameCap},
        {"effects", static_cast<int>(chosen.effects)},
        {"volume", chosen.volume}};
    state["settingsOpen"] = settingsScreen.open();
    if (const Player* player = engine.FindObjectOfType<Player>()) {
        state["started"] = true;
        // The final score stands unless a living snake is found below, whose current score
        // replaces it.
        state["score"] = player->finalScore();
        if (const Snake* snake = player->playerSnake.get(); snake != nullptr && snake->head) {
            const Vec3 forward = snake->head->forward();
            constexpr double kDegreesPerRadian = 57.29577951308232;
            // Heading runs from 0 to 360 with +z as 0 and +x as 90. A snake facing -x gives -90
            // here, which becomes 270.
            double degrees = std::atan2(static_cast<double>(forward.x), static_cast<double>(forward.z)) *
                             kDegreesPerRadian;
            if (degrees < 0) degrees += 360.0;
            state["alive"] = true;
            state["heading"] = degrees;
            state["score"] = snake->GetScore();
        }
    }
    // Button centres and sizes in CSS pixels from the page's top-left, where a finger would go.
    const glm::vec2 css = window_.CssSize();
    // UI units to drawable pixels to CSS pixels in one factor: a scale of 3 on a 1170-pixel canvas
    // shown 390 wide gives 1.
    const float toCss = uiScale * css.x / static_cast<float>(window_.DrawableSize().x);
    std::vector<Button*> buttons;
    engine.FindObjectsOfType(buttons);
    for (const Button* b : buttons) {
        const UiRect* rect = b->gameObject()->GetComponent<UiRect>();
        // Buttons without a rectangle or hidden through an inactive parent cannot be tapped, so
        // they are not listed.
        if (rect == nullptr || !b->gameObject()->activeInHierarchy()) continue;
        const Vec2 centre = rect->center() * toCss;
        const Vec2 size = rect->scaledSize() * toCss;
        state["buttons"].push_back({{"type", b->targetType},
                                    {"operation", b->operation},
                                    {"x", centre.x},
                                    {"y", css.y - centre.y},
                                    {"width", size.x},
                                    {"height", size.y}});
    }
    // The host's own controls, which draw over the game's and take taps first.
    const auto host = [&](const char* operation, const SettingsScreen::Box& box) {
        // Boxes are in the same UI units as the game's buttons, measured from the bottom: on an
        // 844-high page, a centre 100 up is reported at 744.
        state["buttons"].push_back({{"type", "SettingsScreen"},
                                    {"operation", operation},
                                    {"x", box.center.x * toCss},
                                    {"y", css.y - box.center.y * toCss},
                                    {"width", box.size.x * toCss},
                                    {"height", box.size.y * toCss}});
    };
    if (settingsScreen.GearShown()) host("Open", settingsScreen.GearBox(logical));
    // The pause view's settings button counts only while the settings screen is closed; once that
    // is open, its own controls are listed instead.
    if (pause.paused() && !settingsScreen.open())
        host("OpenFromPause", {pause.SettingsButtonCenter(logical), pause.settingsButtonSize});
    if (settingsScreen.open()) {
        using C = SettingsScreen::Control;
        const SettingsScreen::Layout layout = settingsScreen.LayoutFor(logical);
        // A control added to the settings screen has to be added here as well before page scripts
        // can find it.
        for (const auto& [control, name] :
             {std::pair{C::LeftHanded, "LeftHanded"}, std::pair{C::Haptics, "Haptics"},
              std::pair{C::FrameCap30, "FrameCap30"}, std::pair{C::FrameCap60, "FrameCap60"},
              std::pair{C::EffectsAuto, "EffectsAuto"}, std::pair{C::EffectsFull, "EffectsFull"},
              std::pair{C::EffectsLow, "EffectsLow"}, std::pair{C::VolumeDown, "VolumeDown"},
              std::pair{C::VolumeBar, "VolumeBar"}, std::pair{C::VolumeUp, "VolumeUp"},
              std::pair{C::Done, "Done"}})
            host(name, layout[control]);
    }
    return state.dump();
}

}  // namespace coil
