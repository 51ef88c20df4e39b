#include "app/WindowApp.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Modes.h"
#include "app/Session.h"
#include "app/SettingsScreen.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/log/CrashReport.h"
#include "platform/log/StopSignal.h"
#include "platform/sdl/SdlHaptics.h"
#include "platform/sdl/Window.h"

namespace coil {

namespace {

// The desktop window as the modes see it (Modes.h): it polls, draws and swaps.
class WindowHost final : public ModeHost {
  public:
    int OpenDisplay(const Options& o) override {
        if (window_) return 0;  // watching a run and playing again stay in one window
        const bool screenshot = !o.screenshot.empty();
        const bool tool = screenshot || o.benchFrames > 0;
        WindowOptions wo;
        // A replay opens at the size play would use; its recorded screen is scaled into it.
        wo.width = o.width;
        wo.height = o.height;
        wo.hidden = screenshot;
        wo.needsDisplay = !tool;        // only the tools may draw where nobody sees
        wo.fitToDisplay = !screenshot;  // a picture has the size asked for
        wo.vsync = o.benchFrames == 0;
        tool_ = tool;
        fullscreen_ = o.fullscreen;
        window_ = std::make_unique<SdlWindow>();
        std::string why;
        if (!window_->Create(wo, why)) {
            window_.reset();
            std::fprintf(stderr, "coil: %s\n", why.c_str());
            std::fprintf(stderr, "coil: without a display, try: coil --headless --seconds 60\n");
            return 3;
        }
        haptics_ = std::make_unique<SdlHaptics>(*window_);
        // No sound device (CI, Xvfb) means silence and one line; a picture needs no sound.
        if (!screenshot)
            audio_.Open([](const std::string& line) { std::fprintf(stderr, "coil: %s\n", line.c_str()); });
        return 0;
    }
    ScreenMetrics Screen() const override {
        // A window point stands for a CSS pixel, so the floors keep their size on a HiDPI
        // display; a desktop window has no insets.
        ScreenMetrics screen;
        screen.pixels = Vec2(window_->DrawableSize());
        screen.pixelsPerCss = window_->PixelsPerPoint();
        return screen;
    }
    UiFloors Floors() const override { return UiFloors::DesktopWindow(); }
    Vec2 Drawable() const override { return Vec2(window_->DrawableSize()); }
    void Draw(const DrawList& list) override {
        const glm::ivec2 drawable = window_->DrawableSize();
        window_->Renderer().Render(list, drawable.x, drawable.y);
    }
    void Show() override { window_->SwapBuffers(); }
    std::string LastFrameStats() override {
        const RenderStats s = window_->Renderer().LastStats();
        char line[160];
        std::snprintf(line, sizeof line,
                      "%d spheres, %d boxes, %d culled, %d glyphs, %d UI items, %d draw calls", s.spheres,
                      s.boxes, s.culled, s.glyphs, s.uiItems, s.drawCalls);
        return line;
    }
    IAudio& Audio() override { return audio_; }
    IHaptics& Haptics() override { return *haptics_; }
    void PlayOpened(Session& session) override {
        // F11's last choice, or --fullscreen for this start; pictures and benches keep their size.
        if (!tool_ && (fullscreen_ || session.settings().GetInt("fullscreen", 0) == 1))
            window_->SetFullscreen(true);
    }
    void ApplySettings(const SettingsValues& v, bool bench) override {
        haptics_->enabled = v.haptics;
        window_->SetFrameCap(bench ? 0 : v.frameCap);
        audio_.SetVolume(static_cast<float>(v.volume) / 100.0f);
    }
    const char* SeedHint() const override { return "--seed "; }
    std::string Describe() const override { return window_->GlDescription(); }

    SdlWindow& window() { return *window_; }

  private:
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<SdlHaptics> haptics_;
    OpenAlAudio audio_;  // outlives every session's engine, which points at it
    bool tool_ = false;
    bool fullscreen_ = false;
};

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
    WindowHost host;
    ModeRunner::Traits traits;
    traits.dataDir =
        given.dataDir.empty() ? Settings::DefaultDataDir() : std::filesystem::path(given.dataDir);
    traits.watchThenPlay = false;  // a run named on the command line ends the program
    ModeRunner modes(given, host, traits);
    if (const int code = modes.Open()) return code;

    if (!given.screenshot.empty()) {
        DrawList list;
        if (!modes.Picture(given.after, list)) return modes.code();
        SdlWindow& window = host.window();
        host.Draw(list);
        std::string why;
        if (!window.Screenshot(given.screenshot, why)) {
            std::fprintf(stderr, "coil: %s\n", why.c_str());
            return 1;
        }
        std::printf("coil: wrote %s %s\n", given.screenshot.c_str(),
                    modes.PictureLine(Vec2(window.DrawableSize()), given.after).c_str());
        return 0;
    }

    using Clock = std::chrono::steady_clock;
    WindowEvents ev;
    auto previous = Clock::now();
    bool done = false;
    // A stop signal ends play as closing the window does: the run's replay is saved.
    while (stop::Requested() == 0 && host.window().PollEvents(ev)) {
        if (ev.fullscreenToggled && host.window().SetFullscreen(!host.window().Fullscreen()) &&
            modes.mode() == ModeRunner::Mode::Play)
            modes.session()->settings().SetInt("fullscreen", host.window().Fullscreen() ? 1 : 0);
        const auto now = Clock::now();
        const double real = std::chrono::duration<double>(now - previous).count();
        previous = now;
        if (!modes.Frame(ev, real)) {
            done = true;
            break;
        }
    }
    if (!done) modes.Close();
    return modes.code();
}

}  // namespace coil
