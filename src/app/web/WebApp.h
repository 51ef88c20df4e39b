#pragma once
// The game in a browser page: waits for the settings folder to load from IndexedDB, opens the
// canvas, then plays the fixed steps each animation frame has made due (HostDriver.h). With --bench-frames N
// (a ?bench-frames=N query) it plays N seeded frames on the autopilot instead and reports their frame times.
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/render/DrawList.h"
#include "platform/render/QualityStep.h"
#include "platform/ui/FrameGraph.h"
#include "platform/web/WebHaptics.h"
#include "platform/web/WebStorage.h"
#include "platform/web/WebWindow.h"

namespace coil {

class Autopilot;
class HostDriver;
class ReplayWatch;
class RunRecorder;
struct ReplaySetup;
class Session;
class SettingsScreen;
struct SettingsValues;

// Per-frame CPU times of the last `capacity` frames: game logic, and draw-list building plus
// GL submission, as the desktop build's --bench-frames reports them. `buildMs`, the list
// building (with interpolation) alone, is known where the caller times it apart.
class FrameTimes {
  public:
    explicit FrameTimes(size_t capacity) : capacity_(capacity) {}
    void Add(double logicMs, double drawMs, double buildMs = 0.0);
    size_t Count() const { return logic_.size(); }
    double MedianLogic() const;
    double MedianDraw() const;
    double MedianBuild() const;
    double MedianTotal() const;  // of each frame's sum, not the sum of the medians
    double P95Total() const;
    // Throttled CPUs are paused now and then rather than slowed: the median frame often
    // misses the pauses, the mean counts them in.
    double MeanTotal() const;
    double P95Logic() const;
    double P95Draw() const;

  private:
    std::vector<double> logic_, draw_, build_, total_;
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
    // The run so far, saved among the kept runs (and offered as a download); its path, or
    // empty with one line said. Page scripts reach both through WebMain's exports.
    std::string SaveRun();
    // Plays a run file back from its start tap (or from the recorded frame `from`), then a
    // fresh game follows; false (with one line) when it cannot.
    bool PlayRun(const std::string& path, long long from = -1);

  private:
    void Start();
    void Play(double nowMs);
    // The session and what hangs on its engine, for play or for watching a run.
    bool OpenSession(const Options& options, const std::string& folder);
    void CloseSession();
    // The end screen's Watch: saves the run, offers it as a download and plays it back;
    // a fresh game follows.
    void Watch();
    void PlayWatched(double nowMs);
    // A fresh game after watching: a new world unless the address named a seed.
    void OpenFreshGame();
    void Bench();
    void Draw();
    void FitUi();
    void Fail(const std::string& why);
    void ApplySettings(const SettingsValues& values);

    Options options_;
    WebStorage storage_;
    WebWindow window_;
    WebHaptics haptics_;
    OpenAlAudio audio_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<HostDriver> host_;
    std::unique_ptr<RunRecorder> recorder_;
    std::unique_ptr<ReplaySetup> watching_;
    std::unique_ptr<ReplayWatch> watch_;
    std::unique_ptr<Autopilot> pilot_;
    DrawList list_;
    unsigned long long seed_ = 0;  // the world in play or watched
    int frameCap_ = 60;
    double lastMs_ = -1.0;
    double frameStartMs_ = 0.0;  // bench: when the engine's frame began
    FrameTimes times_{600};
    QualityStep quality_;  // play only: the bench and watched runs draw every effect
    FrameGraph graph_;     // ?hud=frames
    int benchRun_ = 0;
    bool benchDone_ = false;
    std::string error_;
};

}  // namespace coil
