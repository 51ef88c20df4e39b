#pragma once
// The game side of a run's record: what a run starts from, each engine frame's input as the
// game got it, and the replays/ folder of the data folder (the last kKeptRuns runs and the
// best one). A RunRecorder records from the host driver's step, so a host only creates it once
// the screen is laid out and saves what Finish returns; playback hands each recorded input
// back to the driver in place of the player's (PlayFrame).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/HostDriver.h"
#include "app/Options.h"
#include "app/Session.h"
#include "platform/replay/Replay.h"
#include "platform/replay/ReplayFolder.h"

namespace coil {

constexpr int kKeptRuns = 20;
constexpr uint32_t kCheckpointEvery = kReplayCheckpointEvery;

// The start of a run played with these options in this session.
ReplayStart StartOf(const Options& options, Session& session);

class RunRecorder : public StepRecorder {
  public:
    // With a data folder, the run streams to a new run file of its replays/ as it goes (a chunk
    // every kReplayChunkFrames frames), so memory stays flat and a killed process keeps its run
    // up to the last chunk. Without one, or when that file cannot be made, the run is kept in
    // memory for Finish or Save. A recorder that keeps nothing only snaps the stick as a
    // recorded run does, so a seed plays the same, and forgets each chunk.
    enum class Keep { Run, Nothing };
    RunRecorder(HostDriver& host, const ReplayStart& start, const std::filesystem::path& streamTo = {},
                Keep keep = Keep::Run);
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Stops recording and returns the file, ending on the present checksum.
    std::string Finish();
    // Stops recording and keeps the run in <dataDir>/replays/ as SaveRun does (a streamed run
    // is ended in its own file). Returns the file, or nullopt with `error` set.
    std::optional<std::filesystem::path> Save(const std::filesystem::path& dataDir, std::string& error);
    bool Streaming() const { return fd_ >= 0; }

    // From the driver's step: the frame's input as the game gets it, and the frame once run.
    void BeforeFrame(const StepInput& input) override;
    void AfterFrame() override;

  private:
    void Stop();
    void Write(const std::string& bytes);
    // Writes the last chunk and closes the file; false with writeError_ set when it failed.
    bool EndStream();
    HostDriver& host_;
    Engine& engine_;
    ReplayRecorder recorder_;
    int32_t best_ = 0;
    std::unique_ptr<ReplayFolder> folder_;  // the streamed run's folder
    std::string name_;                      // and its file's name there
    int fd_ = -1;
    std::string writeError_;
    bool keepNothing_ = false;
};

// A recorded frame's input as the driver takes it (the part of a StepInput the record keeps),
// and back; taps beyond ReplayInput::kMaxTaps are not in the record.
StepInput StepOf(const ReplayInput& input);
ReplayInput RecordOf(const StepInput& input);

// Writes the run to <dataDir>/replays/ with the atomic save, keeps the newest kKeptRuns runs,
// and makes it best.coilrun when it beats the best so far. Returns the file written, or
// nullopt with `error` set.
std::optional<std::filesystem::path> SaveRun(const std::filesystem::path& dataDir, const std::string& bytes,
                                             std::string& error);

// The end of SaveRun for a run already in the folder as `name`: prunes, and copies it to the
// best run when bestLength (none for a file that does not decode) beats it.
bool KeepRun(ReplayFolder& folder, const std::string& name, std::optional<int32_t> bestLength,
             std::string& error);

// Reads and checks a replay file; on failure one line in `error`.
bool LoadReplay(const std::filesystem::path& file, ReplayFile& replay, std::string& error);

// Playback in any host: PrepareReplay (the file, the run's settings seeded in memory, the
// run's options), then a Session on setup.options and setup.dataDir, StartPlayback, a
// HostDriver on the session, and PlayFrame once per engine frame until it stops returning Ran. Errors are one
// printed line; the int results are exit codes (0 to go on).
struct ReplaySetup {
    ReplayFile replay;
    Options options;
    std::filesystem::path dataDir;  // empty: the run's settings are kept in memory (options)
    ReplaySetup() = default;
    ReplaySetup(const ReplaySetup&) = delete;
    ReplaySetup& operator=(const ReplaySetup&) = delete;
    ~ReplaySetup();
};
int PrepareReplay(const Options& options, ReplaySetup& setup);
int StartPlayback(ReplaySetup& setup, Session& session);
enum class PlayResult { Ran, Ended, Diverged };
PlayResult PlayFrame(HostDriver& host, ReplayPlayer& player);

// `coil --headless --replay FILE`: 0 when it ends on the record's checksum, 2 for a bad
// file, 4 when it leaves the record.
int RunReplayHeadless(const Options& options);

}  // namespace coil
