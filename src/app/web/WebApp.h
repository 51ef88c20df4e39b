#pragma once
// The game in a browser page: waits for the settings folder to load from IndexedDB, opens the
// canvas, then hands each animation frame's events and time to the modes (Modes.h): play,
// watching a run, or with --bench-frames N (a ?bench-frames=N query) N seeded frames on the
// autopilot, their frame times reported.
#include <memory>
#include <string>

#include "app/Modes.h"
#include "app/Options.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/web/WebHaptics.h"
#include "platform/web/WebStorage.h"
#include "platform/web/WebWindow.h"

namespace coil {

struct SettingsValues;

class WebApp final : public ModeHost {
  public:
    static constexpr const char* kDataFolder = "/coil-data";

    explicit WebApp(const Options& options);
    ~WebApp() override;
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // One animation frame; `nowMs` from the page's clock.
    void Tick(double nowMs);
    // Read-only view for the page and its test, as JSON (fields listed in the README).
    std::string StateJson() const;
    // The little the page's own script asks twice a second (ready, alive, paused, settingsOpen):
    // the whole state takes a slow phone most of a frame.
    std::string BriefJson() const;
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    // The run so far, saved among the kept runs (and offered as a download); its path, or
    // empty with one line said. Page scripts reach both through WebMain's exports.
    std::string SaveRun();
    // Plays a run file back from its start tap (or from the recorded frame `from`), then a
    // fresh game follows; false (with one line) when it cannot.
    bool PlayRun(const std::string& path, long long from = -1);

    // The page as the modes see it (Modes.h).
    int OpenDisplay(const Options& options) override;
    ScreenMetrics Screen() const override;
    UiFloors Floors() const override { return UiFloors::PhonePage(); }
    Vec2 Drawable() const override;
    void Draw(const DrawList& list) override;
    std::string LastFrameStats() override;
    IAudio& Audio() override { return audio_; }
    IHaptics& Haptics() override { return haptics_; }
    void ApplySettings(const SettingsValues& values, bool bench) override;
    SettingsValues Defaults() const override;
    void RunSaved(const std::string& bytes, double seconds) override;
    const char* SeedHint() const override { return "?seed="; }
    std::string Describe() const override;

  private:
    void Start();
    void Fail(const std::string& why);
    // Runs a step of the modes that may open a session: bad game data fails the page.
    template <class F>
    bool Guarded(F&& f);

    Options options_;
    WebStorage storage_;
    WebWindow window_;
    WebHaptics haptics_;
    OpenAlAudio audio_;
    std::unique_ptr<ModeRunner> modes_;
    bool displayOpen_ = false;
    int frameCap_ = 60;
    double lastMs_ = -1.0;
    std::string error_;
};

}  // namespace coil
