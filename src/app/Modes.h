#pragma once
// The ways of running the game on a screen, written once for the desktop window and the
// browser page: play (the end screen's Watch plays the run just ended, then a fresh game
// follows), watching a run file, the bench, and the pictures of the screenshot tool. A host
// polls its events, hands each displayed frame's events and real time to ModeRunner::Frame,
// and draws what it is handed (ModeHost); it knows nothing of the modes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameTimes.h"
#include "app/Options.h"
#include "platform/core/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/QualityStep.h"
#include "platform/ui/FrameGraph.h"
#include "platform/ui/UiLayout.h"

namespace coil {

class Autopilot;
class HostDriver;
class IAudio;
class IHaptics;
class ReplayWatch;
class RunRecorder;
class Session;
struct ReplaySetup;
struct SettingsValues;
struct WindowEvents;

// What the modes need of a window or a page.
class ModeHost {
  public:
    virtual ~ModeHost() = default;
    // Makes the screen ready for the options' mode (the window is created for the first);
    // an exit code, 0 to go on.
    virtual int OpenDisplay(const Options& options) = 0;
    virtual ScreenMetrics Screen() const = 0;
    virtual UiFloors Floors() const = 0;
    virtual Vec2 Drawable() const = 0;
    // Draws the list; Show then puts it on screen (a window's swap waits for the display, so
    // the CPU's part of a frame is timed without it).
    virtual void Draw(const DrawList& list) = 0;
    virtual void Show() {}
    // The bench's last line: what the renderer drew in the last frame (empty: none).
    virtual std::string LastFrameStats() { return {}; }
    virtual IAudio& Audio() = 0;
    virtual IHaptics& Haptics() = 0;
    // A session for play opened on these settings (the window goes fullscreen when they say).
    virtual void PlayOpened(Session&) {}
    // What the back end applies of the settings: haptics, the frame cap, the sound's volume.
    virtual void ApplySettings(const SettingsValues& values, bool bench) = 0;
    // Settings the file does not hold (the page's reduced-motion wish).
    virtual SettingsValues Defaults() const;
    // The run just saved for watching, in hand (the page offers it as a download).
    virtual void RunSaved(const std::string& bytes, double seconds) {
        (void)bytes;
        (void)seconds;
    }
    // How a player opens this world again, before the seed: "--seed " or "?seed=".
    virtual const char* SeedHint() const = 0;
    // The bench's first line: what it drew with.
    virtual std::string Describe() const = 0;
};

class ModeRunner {
  public:
    enum class Mode { None, Play, Watch, Bench };
    struct Traits {
        std::filesystem::path dataDir;  // the player's data folder
        bool streamRuns = true;         // a played run streams to its replays/ as it goes
        bool saveOnClose = true;        // and is saved when the program ends
        bool watchThenPlay = true;      // a run file named at the start: a fresh game after it
    };

    ModeRunner(const Options& given, ModeHost& host, Traits traits);
    ~ModeRunner();
    ModeRunner(const ModeRunner&) = delete;
    ModeRunner& operator=(const ModeRunner&) = delete;

    // The first mode: a run to watch, the bench, or play. An exit code, 0 to go on.
    int Open();
    // One displayed frame: the poll's events and the real seconds since the last. False once
    // the modes are done (a watched run named at the start ended, the bench ran): code().
    bool Frame(const WindowEvents& events, double realSeconds);
    // The program ends (the window closed, a stop signal): a run in play is kept.
    void Close();
    int code() const { return code_; }

    // The screenshot tool: play (or watch) to `after` seconds unpaced, then the picture of
    // that moment, as play draws it; false when a watched run left its record (code() 4).
    bool Picture(float after, DrawList& list);
    // A line for the terminal about the picture just taken.
    std::string PictureLine(Vec2 drawable, float after) const;

    // Keeps the run in play among the kept runs: its path, or empty with one line said.
    std::string SaveRun();
    // Watches a run file from its start tap (or from the recorded frame `from`); a fresh game
    // follows. False (with one line said) when it cannot, and a fresh game is already on.
    bool PlayRun(const std::string& path, long long from = -1);

    Mode mode() const { return mode_; }
    Session* session() const { return session_.get(); }
    HostDriver* driver() const { return driver_.get(); }
    const ReplayWatch* watch() const { return watch_.get(); }
    const FrameTimes& times() const { return times_; }
    const QualityStep& quality() const { return quality_; }
    unsigned long long seed() const { return seed_; }
    int benchRun() const { return benchRun_; }
    bool benchDone() const { return benchDone_; }

  private:
    bool OpenSession(const Options& options, const std::filesystem::path& dataDir, Mode mode);
    void CloseSession();
    void OpenFreshGame();
    // Watching `setup` (prepared); an exit code.
    int StartWatching(std::optional<uint32_t> from, bool thenPlay);
    bool PlayFrame(const WindowEvents& events, double realSeconds);
    bool WatchFrame(const WindowEvents& events, double realSeconds);
    bool BenchFrame(const WindowEvents& events);
    void EndWatch(int result);
    void Fit();

    Options given_;
    ModeHost& host_;
    Traits traits_;
    Mode mode_ = Mode::None;
    Options options_;  // the session's
    std::filesystem::path sessionDir_;
    std::unique_ptr<ReplaySetup> setup_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<HostDriver> driver_;
    std::unique_ptr<RunRecorder> recorder_;
    std::unique_ptr<ReplayWatch> watch_;
    std::unique_ptr<Autopilot> pilot_;
    bool thenPlay_ = true;
    bool killed_ = false;  // --kill-player-at has done its work
    DrawList list_;
    Vec2 drawable_{0.0f};
    QualityStep quality_;  // play only: the bench, pictures and watched runs draw every effect
    FrameGraph graph_;
    FrameTimes times_{600};
    std::vector<double> watchMs_;
    double frameStartMs_ = 0.0;  // bench: when the engine's frame began
    double openedAt_ = 0.0;
    unsigned long long seed_ = 0;
    int benchRun_ = 0;
    bool benchDone_ = false;
    int code_ = 0;
};

}  // namespace coil
