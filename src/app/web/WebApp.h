#pragma once
// The game in a browser page: waits for the settings folder to load from IndexedDB, opens the
// canvas, then plays one frame per animation frame. With --bench-frames N (a ?bench-frames=N
// query) it plays N seeded frames on the autopilot instead and reports their frame times.
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/render/DrawList.h"
#include "platform/sdl/FramePacing.h"
#include "platform/ui/PauseControl.h"
#include "platform/web/WebHaptics.h"
#include "platform/web/WebStorage.h"
#include "platform/web/WebWindow.h"

namespace coil {

class Autopilot;
class PointerRouter;
class ReplayPlayer;
class RunRecorder;
struct ReplaySetup;
class Session;
class SettingsScreen;
struct SettingsValues;

// Per-frame CPU times of the last `capacity` frames: game logic, and draw-list building plus
// GL submission, as the desktop build's --bench-frames reports them.
class FrameTimes {
  public:
    explicit FrameTimes(size_t capacity) : capacity_(capacity) {}
    void Add(double logicMs, double drawMs);
    size_t Count() const { return logic_.size(); }
    double MedianLogic() const;
    double MedianDraw() const;
    double MedianTotal() const;  // of each frame's sum, not the sum of the medians

  private:
    std::vector<double> logic_, draw_, total_;
    size_t capacity_;
    size_t next_ = 0;
};

class WebApp {
  public:
    static constexpr const char* kDataFolder = "/coil-data";

    explicit WebApp(const Options& options);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // One animation frame; `nowMs` from the page's clock.
    void Tick(double nowMs);
    // Read-only view for the page and its test, as JSON (fields listed in the README).
    std::string StateJson() const;
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

  private:
    void Start();
    // The session and everything tied to its engine, for play or for watching a run.
    bool OpenSession(const Options& options, const std::string& folder);
    void CloseSession();
    // The end screen's Watch: saves the run, offers it as a download and plays it back;
    // a fresh game follows.
    void Watch();
    void PlayWatched();
    void Play(double nowMs);
    void Bench();
    void Draw();
    void FitUi();
    void Fail(const std::string& why);
    void FollowRefreshRate(double nowMs);
    void ApplySettings(const SettingsValues& values);

    Options options_;
    WebStorage storage_;
    WebWindow window_;
    WebHaptics haptics_;
    OpenAlAudio audio_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<PointerRouter> router_;
    std::unique_ptr<Autopilot> pilot_;
    std::unique_ptr<RunRecorder> recorder_;
    std::unique_ptr<ReplaySetup> watching_;
    std::unique_ptr<ReplayPlayer> player_;
    DrawList list_;
    PauseControl pause_;
    std::unique_ptr<SettingsScreen> settingsScreen_;  // in front of pause_
    FramePacing pacing_;
    float dataStep_ = 0.02f;  // the game data's fixed step, before pacing changes it
    int frameCap_ = 60;
    float uiScale_ = 1.0f;
    glm::vec2 logical_{720, 1280};
    double lastMs_ = -1.0;
    std::vector<double> intervals_;  // first frames' spacing, to find the display's rate
    int displayHz_ = 0;              // found from them; 0 until then
    FrameTimes times_{600};
    int benchRun_ = 0;
    bool benchDone_ = false;
    std::string error_;
};

}  // namespace coil
