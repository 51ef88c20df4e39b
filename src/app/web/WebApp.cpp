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
#include "app/ReplayRun.h"
#include "app/ReplayWatch.h"
#include "app/Session.h"
#include "app/SettingsScreen.h"
#include "game/Autopilot.h"
#include "hud/WatchButton.h"
#include "flow/Player.h"
#include "platform/content/ContentError.h"
#include "platform/jobs/JobSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/PauseControl.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "snake/Snake.h"

#ifndef COIL_WEB_MAX_WORKERS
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

EM_JS(void, coil_show_status, (const char* text), {
    var el = document.getElementById("status");
    if (!el) return;
    var message = UTF8ToString(text);
    el.textContent = message;
    el.style.display = message ? "block" : "none";
});
// clang-format on

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    if (v.size() % 2 == 1) return *middle;
    return (*middle + *std::max_element(v.begin(), middle)) * 0.5;
}

// Nearest rank: the value that `q` of the frames do not exceed.
double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    const size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(std::clamp<size_t>(rank, 1, v.size()) - 1);
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

// The page's safe-area insets in CSS pixels (left, bottom, right, top), as the shell measures
// them from CSS env(safe-area-inset-*); zeros where the page gives none.
// clang-format off
// A link under the canvas that saves the watched run as a file, named for when it was saved
// and how long it ran: coil-run-2026-12-31-1725-2m14s.coilrun.
EM_JS(void, coil_offer_run, (const char* bytes, int size, double seconds), {
    const data = HEAPU8.slice(bytes, bytes + size);
    const url = URL.createObjectURL(new Blob([data], {type: "application/octet-stream"}));
    let link = document.getElementById("coil-run-download");
    if (!link) {
        link = document.createElement("a");
        link.id = "coil-run-download";
        link.textContent = "Save this run";
        link.style.cssText = "position:fixed;left:8px;bottom:8px;z-index:10;color:#cfd8ff;font:14px sans-serif";
        document.body.appendChild(link);
    } else if (link.href) {
        URL.revokeObjectURL(link.href);
    }
    link.href = url;
    const now = new Date();
    const two = (n) => String(n).padStart(2, "0");
    const length = Math.max(0, Math.round(seconds));
    link.download = "coil-run-" + now.getFullYear() + "-" + two(now.getMonth() + 1) + "-" + two(now.getDate()) +
                    "-" + two(now.getHours()) + two(now.getMinutes()) + "-" + Math.floor(length / 60) + "m" +
                    two(length % 60) + "s.coilrun";
});

EM_JS(void, coil_safe_insets, (float* out), {
    var v = (Module.coilSafeInsets && Module.coilSafeInsets()) || [0, 0, 0, 0];
    for (var i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = Number(v[i]) || 0;
});
// clang-format on

bool ThreadsAvailable() {
#ifdef __EMSCRIPTEN_PTHREADS__
    return emscripten_has_threading_support() != 0;
#else
    return false;
#endif
}

}  // namespace

void FrameTimes::Add(double logicMs, double drawMs, double buildMs) {
    if (logic_.size() < capacity_) {
        logic_.push_back(logicMs);
        draw_.push_back(drawMs);
        build_.push_back(buildMs);
        total_.push_back(logicMs + drawMs);
        return;
    }
    logic_[next_] = logicMs;
    draw_[next_] = drawMs;
    build_[next_] = buildMs;
    total_[next_] = logicMs + drawMs;
    next_ = (next_ + 1) % capacity_;
}

double FrameTimes::MedianLogic() const {
    return Median(logic_);
}
double FrameTimes::MedianDraw() const {
    return Median(draw_);
}
double FrameTimes::MedianBuild() const {
    return Median(build_);
}
double FrameTimes::MedianTotal() const {
    return Median(total_);
}
double FrameTimes::MeanTotal() const {
    if (total_.empty()) return 0;
    double sum = 0;
    for (double ms : total_) sum += ms;
    return sum / static_cast<double>(total_.size());
}
double FrameTimes::P95Total() const {
    return Percentile(total_, 0.95);
}
double FrameTimes::P95Logic() const {
    return Percentile(logic_, 0.95);
}
double FrameTimes::P95Draw() const {
    return Percentile(draw_, 0.95);
}

WebApp::WebApp(const Options& options) : options_(options) {
    // Pages that are not cross-origin isolated get the single-threaded build: jobs run inline.
    if (!ThreadsAvailable()) {
        options_.workers = 1;
    } else {
        const int machine = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
        const int wanted = options_.workers == 0 ? machine : options_.workers;
        options_.workers = std::clamp(wanted, 1, COIL_WEB_MAX_WORKERS);
    }
    if (options_.benchFrames > 0) times_ = FrameTimes(static_cast<size_t>(options_.benchFrames));
    storage_.Mount(options_.dataDir.empty() ? kDataFolder : options_.dataDir);
}

WebApp::~WebApp() = default;

void WebApp::Fail(const std::string& why) {
    error_ = why;
    std::fprintf(stderr, "coil: %s\n", why.c_str());
    coil_show_status(("Coil cannot start: " + why).c_str());
    emscripten_cancel_main_loop();
}

void WebApp::Tick(double nowMs) {
    if (Failed()) return;
    if (!session_) {
        if (!storage_.Ready()) return;
        Start();
        if (Failed() || !session_) return;
    }
    if (options_.benchFrames > 0)
        Bench();
    else if (watch_)
        PlayWatched(nowMs);
    else
        Play(nowMs);
    storage_.FlushIfChanged();
}

void WebApp::Start() {
    if (!storage_.Persistent())
        std::fprintf(stderr, "coil: settings will not outlive this page: %s\n", storage_.Problem().c_str());
    storage_.FlushIfChanged();  // notes what IndexedDB held before the game touches it

    std::string why;
    const std::string folder = options_.dataDir.empty() ? kDataFolder : options_.dataDir;
    // Kept with the settings in IndexedDB, so a reload skips the bake.
    if (storage_.Persistent()) window_.Renderer().SetAtlasCache(folder + "/font-atlas.cache");
    if (!window_.Create(WebWindowOptions{}, why)) {
        Fail(why);
        return;
    }
    // Web Audio starts with the first tap; a page without it plays silent, with one line.
    audio_.Open([](const std::string& line) { std::fprintf(stderr, "coil: %s\n", line.c_str()); });
    Options play = options_;
    if (options_.benchFrames == 0) {
        ChooseWorld(play);
        if (!play.seedGiven)
            std::printf("coil: seed %llu (?seed=%llu opens this world again)\n", play.seed, play.seed);
    }
    if (!OpenSession(play, folder)) return;
    const glm::ivec2 drawable = window_.DrawableSize();
    coil_show_status("");
    std::printf("coil: playing in the browser, %dx%d pixels, %d job worker%s, settings %s\n", drawable.x,
                drawable.y, jobs::JobSystem::WorkerCount(), jobs::JobSystem::WorkerCount() == 1 ? "" : "s",
                storage_.Persistent() ? "kept in IndexedDB" : "in memory only");
}

bool WebApp::OpenSession(const Options& options, const std::string& folder) {
    try {
        session_ = std::make_unique<Session>(options, folder);
    } catch (const ContentError& e) {
        Fail(std::string("bad game data: ") + e.what());
        return false;
    } catch (const std::exception& e) {
        Fail(e.what());
        return false;
    }
    seed_ = options.seed;
    Engine& engine = session_->engine();
    engine.haptics = &haptics_;
    engine.audio = &audio_;
    SettingsValues defaults;
    defaults.reducedMotion = coil_prefers_reduced_motion() != 0;
    host_ = std::make_unique<HostDriver>(*session_, defaults);
    // At start and at every change on the settings screen.
    host_->OnSettings([this](const SettingsValues& v) { ApplySettings(v); });
    if (options_.benchFrames > 0) {
        pilot_ = std::make_unique<Autopilot>(engine);
        pilot_->tapRetry = true;
        host_->beforeFrame = [this] {
            pilot_->BeforeFrame();
            frameStartMs_ = emscripten_get_now();  // the autopilot is no part of the game's cost
        };
    }
    FitUi();
    // The bench is recorded too (the record snaps the stick), so it plays the native match.
    if (options.replay.empty())
        recorder_ = std::make_unique<RunRecorder>(engine, StartOf(options, *session_));
    return true;
}

void WebApp::CloseSession() {
    // Everything that points at the engine goes before it.
    recorder_.reset();
    watch_.reset();
    pilot_.reset();
    host_.reset();
    session_.reset();
    lastMs_ = -1.0;
}

std::string WebApp::SaveRun() {
    const std::string bytes = recorder_ ? recorder_->Finish() : std::string();
    std::string why = "nothing was recorded";
    const std::string folder = options_.dataDir.empty() ? kDataFolder : options_.dataDir;
    const auto saved = bytes.empty() ? std::nullopt : coil::SaveRun(folder, bytes, why);
    if (!saved) {
        std::fprintf(stderr, "coil: the run cannot be saved: %s\n", why.c_str());
        return {};
    }
    coil_offer_run(bytes.data(), static_cast<int>(bytes.size()), session_ ? session_->engine().time().time : 0.0);
    storage_.FlushIfChanged();
    return saved->string();
}

void WebApp::OpenFreshGame() {
    Options play = options_;
    ChooseWorld(play);
    if (!play.seedGiven)
        std::printf("coil: seed %llu (?seed=%llu opens this world again)\n", play.seed, play.seed);
    OpenSession(play, options_.dataDir.empty() ? kDataFolder : options_.dataDir);
}

bool WebApp::PlayRun(const std::string& path, long long from) {
    if (!session_) return false;
    CloseSession();
    Options replay = options_;
    replay.replay = path;
    watching_ = std::make_unique<ReplaySetup>();
    if (PrepareReplay(replay, *watching_) != 0 ||
        !OpenSession(watching_->options, watching_->dataDir.string()) ||
        StartPlayback(*watching_, *session_) != 0) {
        // Said in its line; the player goes on with a fresh game.
        if (!Failed()) {
            CloseSession();
            watching_.reset();
            OpenFreshGame();
        }
        return false;
    }
    std::optional<uint32_t> start;
    if (from >= 0) start = static_cast<uint32_t>(from);
    watch_ = std::make_unique<ReplayWatch>(session_->engine(), watching_->replay, start);
    watch_->SetSpeed(options_.watchSpeed);
    return true;
}

void WebApp::Watch() {
    session_->engine().hostRequest.clear();
    const std::optional<uint64_t> from = host_->runStartFrame();
    const std::string saved = SaveRun();
    if (!saved.empty()) PlayRun(saved, from ? static_cast<long long>(*from) : -1);
}

void WebApp::PlayWatched(double nowMs) {
    WindowEvents ev;
    window_.PollEvents(ev);
    Engine& engine = session_->engine();
    const PictureFit fit = PictureFit::Of(Vec2(window_.DrawableSize()), engine.screenSize);
    watch_->Handle(ev, fit);
    const double dtMs = lastMs_ < 0 ? 0.0 : std::clamp(nowMs - lastMs_, 0.0, 250.0);
    lastMs_ = nowMs;
    const PlayResult result = watch_->Advance(dtMs / 1000.0);
    audio_.SetMuted(watch_->skipping());
    if (result == PlayResult::Ran && !watch_->left()) {
        watch_->BuildFrame(list_, fit);
        if (window_.ContextLost()) return;
        const glm::ivec2 drawable = window_.DrawableSize();
        window_.Renderer().Render(list_, drawable.x, drawable.y);
        return;
    }
    if (result != PlayResult::Diverged) {
        const double real = watch_->shownRealSeconds();
        std::printf(
            "coil replay: %s at fixed step %u of %u (seed %llu); watched at %dx: %.1f s of the run in %.1f s "
            "(%.2f of the speed chosen)\n",
            result == PlayResult::Ended ? "ended on the recorded checksum" : "left", watch_->frame(),
            watch_->frames(), static_cast<unsigned long long>(watching_->replay.start.seed), watch_->speed(),
            watch_->shownGameSeconds(), real,
            real > 0 ? watch_->shownGameSeconds() / real / watch_->speed() : 0.0);
    }
    CloseSession();
    watching_.reset();
    audio_.SetMuted(false);
    OpenFreshGame();
}

void WebApp::ApplySettings(const SettingsValues& v) {
    haptics_.enabled = v.haptics;
    audio_.SetVolume(static_cast<float>(v.volume) / 100.0f);
    quality_.SetMode(v.effects);
    if (v.frameCap == frameCap_ || options_.benchFrames > 0) return;
    frameCap_ = v.frameCap;
    // A 30 fps cap shows every other display frame; the game's step stays the data's.
    emscripten_set_main_loop_timing(EM_TIMING_RAF, frameCap_ == 30 ? 2 : 1);
}

void WebApp::Play(double nowMs) {
    WindowEvents ev;
    window_.PollEvents(ev);
    if (ev.resized) FitUi();
    host_->Handle(ev);
    audio_.SetMuted(host_->Halted());  // paused, unfocused or in a hidden tab
    // A hidden tab gets no frames; the first one back must not count the time away.
    const double dtMs = lastMs_ < 0 ? 0.0 : std::clamp(nowMs - lastMs_, 0.0, 250.0);
    lastMs_ = nowMs;
    const double t0 = emscripten_get_now();
    const int steps = host_->Advance(dtMs / 1000.0);
    const double t1 = emscripten_get_now();
    if (session_->engine().hostRequest == WatchButton::kRequest) {
        Watch();
        return;
    }
    list_.effects = quality_.effects();
    Draw();
    const double drawn = emscripten_get_now();
    if (steps > 0) times_.Add((t1 - t0) / steps, drawn - t1);
    quality_.AddFrame(nowMs / 1000.0, drawn - t0);
    if (options_.frameGraph) graph_.Add(drawn - t0);
}

void WebApp::FitUi() {
    float insets[4] = {};
    coil_safe_insets(insets);
    ScreenMetrics screen;
    screen.pixels = Vec2(window_.DrawableSize());
    screen.pixelsPerCss = window_.CssSize().x > 0 ? screen.pixels.x / window_.CssSize().x : 1.0f;
    screen.safeCss = {insets[0], insets[1], insets[2], insets[3]};
    host_->Fit(screen, UiFloors::PhonePage());
}

void WebApp::Draw() {
    host_->BuildFrame(list_);
    if (options_.frameGraph) graph_.AddTo(list_, host_->ui().logical, quality_.budgetMs());
    if (window_.ContextLost()) return;
    const glm::ivec2 drawable = window_.DrawableSize();
    window_.Renderer().Render(list_, drawable.x, drawable.y);
}

// Seeded play, one fixed step per frame on the autopilot, as the desktop --bench-frames runs it.
void WebApp::Bench() {
    if (benchDone_) return;
    WindowEvents ev;
    window_.PollEvents(ev);  // keeps the canvas sized; the autopilot plays
    if (ev.resized) FitUi();
    host_->Step();
    const double t1 = emscripten_get_now();
    host_->BuildFrame(list_);
    const double built = emscripten_get_now();
    if (!window_.ContextLost()) {
        const glm::ivec2 drawable = window_.DrawableSize();
        window_.Renderer().Render(list_, drawable.x, drawable.y);
    }
    times_.Add(t1 - frameStartMs_, emscripten_get_now() - t1, built - t1);
    if (++benchRun_ < options_.benchFrames) return;
    benchDone_ = true;
    const glm::ivec2 drawable = window_.DrawableSize();
    std::printf("frames: %d (seed %llu, %dx%d, %d job worker%s)\n", benchRun_, options_.seed, drawable.x,
                drawable.y, jobs::JobSystem::WorkerCount(), jobs::JobSystem::WorkerCount() == 1 ? "" : "s");
    std::printf("game logic: median %.3f ms, p95 %.3f ms\n", times_.MedianLogic(), times_.P95Logic());
    std::printf("drawing:    median %.3f ms, p95 %.3f ms (list building and submission, CPU)\n",
                times_.MedianDraw(), times_.P95Draw());
    std::printf("  of which list building: median %.3f ms\n", times_.MedianBuild());
}

std::string WebApp::StateJson() const {
    using nlohmann::json;
    json state = {{"ready", session_ != nullptr},
                  {"error", error_},
                  {"started", false},
                  {"alive", false},
                  {"paused", host_ && host_->pause().paused()},
                  {"heading", nullptr},
                  {"score", 0},
                  {"frames", times_.Count()},
                  {"frameMedianMs", times_.MedianTotal()},
                  {"logicMedianMs", times_.MedianLogic()},
                  {"drawMedianMs", times_.MedianDraw()},
                  {"buildMedianMs", times_.MedianBuild()},
                  {"frameP95Ms", times_.P95Total()},
                  {"frameMeanMs", times_.MeanTotal()},
                  {"effects",
                   {{"mode", quality_.mode() == EffectsMode::Auto   ? "auto"
                             : quality_.mode() == EffectsMode::Full ? "full"
                                                                    : "low"},
                    {"level", quality_.level()}}},
                  {"bench", {{"frames", options_.benchFrames}, {"run", benchRun_}, {"done", benchDone_}}},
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
    if (!session_) return state.dump();

    Engine& engine = session_->engine();
    state["fixedDeltaTime"] = engine.time().fixedDeltaTime;
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016llx",
                  static_cast<unsigned long long>(HostDriver::PositionChecksum(engine)));
    state["checksum"] = checksum;
    state["steps"] = host_->steps();
    state["seed"] = seed_;
    if (watch_) {
        const float toPageCss = window_.CssSize().x / static_cast<float>(window_.DrawableSize().x);
        const PictureFit fit = PictureFit::Of(Vec2(window_.DrawableSize()), engine.screenSize);
        json speeds = json::array();
        for (int i = 0; i < static_cast<int>(std::size(ReplayWatch::kSpeeds)); ++i) {
            const ReplayWatch::Box b = watch_->SpeedBox(i, fit.window);
            const Vec2 at = b.center * fit.stripScale * toPageCss;
            speeds.push_back(
                {{"speed", ReplayWatch::kSpeeds[i]}, {"x", at.x}, {"y", window_.CssSize().y - at.y}});
        }
        state["watch"] = {{"frame", watch_->frame()},
                          {"frames", watch_->frames()},
                          {"speed", watch_->speed()},
                          {"skipping", watch_->skipping()},
                          {"shownGameSeconds", watch_->shownGameSeconds()},
                          {"shownRealSeconds", watch_->shownRealSeconds()},
                          {"speedButtons", speeds}};
    }
    const SettingsScreen& settingsScreen = host_->settingsScreen();
    const PauseControl& pause = host_->pause();
    const float uiScale = host_->ui().scale;
    const Vec2 logical = host_->ui().logical;
    const SettingsValues& chosen = settingsScreen.values();
    state["settings"] = {{"reachedScore", session_->settings().GetInt("reachedScore", 0)},
                         {"tutorialCompleted", session_->settings().GetInt("tutorialCompleted", 0)},
                         {"leftHanded", chosen.leftHanded ? 1 : 0},
                         {"haptics", chosen.haptics ? 1 : 0},
                         {"frameCap", chosen.frameCap},
                         {"effects", static_cast<int>(chosen.effects)},
                         {"volume", chosen.volume}};
    state["settingsOpen"] = settingsScreen.open();
    if (const Player* player = engine.FindObjectOfType<Player>()) {
        state["started"] = true;
        state["score"] = player->finalScore();
        if (const Snake* snake = player->playerSnake.get(); snake != nullptr && snake->head) {
            const Vec3 forward = snake->head->forward();
            constexpr double kDegreesPerRadian = 57.29577951308232;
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
    const float toCss = uiScale * css.x / static_cast<float>(window_.DrawableSize().x);
    std::vector<Button*> buttons;
    engine.FindObjectsOfType(buttons);
    for (const Button* b : buttons) {
        const UiRect* rect = b->gameObject()->GetComponent<UiRect>();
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
        state["buttons"].push_back({{"type", "SettingsScreen"},
                                    {"operation", operation},
                                    {"x", box.center.x * toCss},
                                    {"y", css.y - box.center.y * toCss},
                                    {"width", box.size.x * toCss},
                                    {"height", box.size.y * toCss}});
    };
    if (settingsScreen.GearShown()) host("Open", settingsScreen.GearBox(logical));
    if (pause.paused() && !settingsScreen.open())
        host("OpenFromPause", {pause.SettingsButtonCenter(logical), pause.settingsButtonSize});
    if (settingsScreen.open()) {
        using C = SettingsScreen::Control;
        const SettingsScreen::Layout layout = settingsScreen.LayoutFor(logical);
        for (const auto& [control, name] :
             {std::pair{C::LeftHanded, "LeftHanded"}, std::pair{C::Haptics, "Haptics"},
              std::pair{C::FrameCap30, "FrameCap30"}, std::pair{C::FrameCap60, "FrameCap60"},
              std::pair{C::VolumeDown, "VolumeDown"}, std::pair{C::VolumeBar, "VolumeBar"},
              std::pair{C::VolumeUp, "VolumeUp"}, std::pair{C::Done, "Done"}})
            host(name, layout[control]);
    }
    return state.dump();
}

}  // namespace coil
