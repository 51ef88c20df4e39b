#include "app/ReplayRun.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/HostDriver.h"
#include "game/GameData.h"
#include "platform/replay/ReplayFolder.h"
#include "platform/settings/AtomicFile.h"
#include "services/Progress.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"

namespace coil {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBestName = "best.coilrun";
// A run's save waits this long for another instance's save to end.
constexpr std::chrono::milliseconds kRunSaveWait{10000};
// A run about to start waits less: unnumbered, it is kept in memory and saved at its end.
constexpr std::chrono::milliseconds kStreamOpenWait{2000};

int32_t PlayerLength(Engine& engine) {
    for (Snake* s : SnakeRegistry::Of(engine).snakes())
        if (s->player) return static_cast<int32_t>(s->score);
    return 0;
}

}  // namespace

ReplayStart StartOf(const Options& o, Session& session) {
    ReplayStart s;
    s.seed = o.seed;
    std::string bytes;
    // The game data loaded a moment ago from the same file; its bytes say which data it was.
    if (ReadBoundedFile(session.dataFile(), 64u << 20, bytes, true) == 0)
        s.dataHash = Fnv1a(bytes.data(), bytes.size());
    s.screen = session.engine().screenSize;
    s.fixedStep = session.engine().time().fixedDeltaTime;
    s.safe = session.engine().safeInsets;
    s.snakes = o.snakes.value_or(-1);
    s.food = o.food.value_or(-1);
    s.reachedScore = session.settings().GetInt(Progress::kReachedScore);
    s.tutorialCompleted = session.settings().GetInt(Progress::kTutorialCompleted);
    return s;
}

RunRecorder::RunRecorder(HostDriver& host, const ReplayStart& start, const fs::path& streamTo, Keep keep)
    : host_(host), engine_(host.engine()), recorder_(start), keepNothing_(keep == Keep::Nothing) {
    if (!streamTo.empty() && !keepNothing_) {
        // Numbering under the folder's lock; what cannot stream is kept in memory, and the save
        // at the end says why it fails, if it does.
        auto folder = std::make_unique<ReplayFolder>();
        std::string why;
        if (folder->Open(streamTo, why) && folder->Lock(kStreamOpenWait)) {
            folder->SweepDeadTemps();
            fd_ = folder->CreateNextRun(name_, recorder_.StreamHeader(), why);
            folder->Unlock();
            if (fd_ >= 0) folder_ = std::move(folder);
        }
    }
    host_.Record(this);
}

RunRecorder::~RunRecorder() {
    Stop();
    if (fd_ >= 0) ::close(fd_);  // never ended: the file keeps the run to its last chunk
}

void RunRecorder::Stop() {
    host_.Record(nullptr);
}

void RunRecorder::Write(const std::string& bytes) {
    if (fd_ < 0 || !writeError_.empty()) return;
    if (const int err = WriteAllTo(fd_, bytes))
        writeError_ = "cannot write " + Quoted(folder_->Path() / name_) + ": " + ErrorText(err) +
                      "; it keeps the run up to fixed step " + std::to_string(engine_.time().fixedStepCount);
}

bool RunRecorder::EndStream() {
    Stop();
    recorder_.SetBestLength(best_);
    Write(recorder_.FinishChunk(HostDriver::PositionChecksum(engine_)));
    if (writeError_.empty() && ::fsync(fd_) != 0)
        writeError_ = "cannot flush " + Quoted(folder_->Path() / name_) + ": " + ErrorText(errno);
    ::close(fd_);
    fd_ = -1;
    return writeError_.empty();
}

void RunRecorder::BeforeFrame(const StepInput& in) {
    recorder_.Record(RecordOf(in));
}

void RunRecorder::AfterFrame() {
    // The checksum walks every part: only on the frames that keep it.
    if (recorder_.CheckpointDue()) recorder_.AfterFrame(HostDriver::PositionChecksum(engine_));
    best_ = std::max(best_, PlayerLength(engine_));
    if ((fd_ >= 0 || keepNothing_) && recorder_.ChunkDue()) {
        recorder_.SetBestLength(best_);
        const std::string chunk = recorder_.TakeChunk();
        if (fd_ >= 0) Write(chunk);
    }
}

std::string RunRecorder::Finish() {
    if (fd_ >= 0) {
        std::string bytes;
        if (EndStream()) folder_->Read(name_, kMaxReplayBytes, bytes);
        return bytes;
    }
    Stop();
    recorder_.SetBestLength(best_);
    return recorder_.Finish(HostDriver::PositionChecksum(engine_));
}

std::optional<fs::path> RunRecorder::Save(const fs::path& dataDir, std::string& error) {
    if (fd_ < 0) return SaveRun(dataDir, Finish(), error);
    if (!EndStream()) {
        error = writeError_;
        return std::nullopt;
    }
    // The run stays on disk: a long one is never read back into memory.
    if (!KeepRun(*folder_, name_, best_, error)) return std::nullopt;
    return folder_->Path() / name_;
}

StepInput StepOf(const ReplayInput& in) {
    StepInput step;
    step.stick = in.axes;
    step.dt = in.dt;
    step.taps.assign(in.taps, in.taps + std::min<std::size_t>(in.tapCount, ReplayInput::kMaxTaps));
    return step;
}

ReplayInput RecordOf(const StepInput& step) {
    ReplayInput in;
    in.axes = step.stick;
    in.dt = step.dt;
    for (const Vec2 at : step.taps) {
        if (in.tapCount == ReplayInput::kMaxTaps) break;
        in.taps[in.tapCount++] = at;
    }
    return in;
}

bool LoadReplay(const fs::path& file, ReplayFile& replay, std::string& error) {
    std::string bytes;
    // A path the player typed: a link to a replay is theirs to give.
    const int err = ReadBoundedFile(file, kMaxReplayBytes, bytes, true);
    if (err == EFBIG) {
        error = "too large for a replay";
        return false;
    }
    if (err) {
        error = ReadFileProblem(err);
        return false;
    }
    error = DecodeReplay(bytes, replay);
    if (!error.empty()) return false;
    // The game data's own bounds, named as the replay's: the data file is not at fault.
    const ReplayStart& s = replay.start;
    if (s.snakes < -1 || s.snakes > GameData::kMaxBots)
        error = "the replay asks for " + std::to_string(s.snakes) + " bots (at most " +
                std::to_string(GameData::kMaxBots) + ")";
    else if (s.food < -1 || s.food > GameData::kMaxFood)
        error = "the replay asks for " + std::to_string(s.food) + " food items (at most " +
                std::to_string(GameData::kMaxFood) + ")";
    return error.empty();
}

// With the folder's lock: prunes to the newest kKeptRuns and makes `name` the best run when its
// best length beats the best so far.
bool KeepRun(ReplayFolder& folder, const std::string& name, std::optional<int32_t> bestLength,
             std::string& error) {
    if (!folder.Lock(kRunSaveWait)) {
        error = "another process held the lock on " + Quoted(folder.Path()) + " for " +
                std::to_string(kRunSaveWait.count() / 1000) + " s";
        return false;
    }
    // Oldest first out, the new one included in the count.
    const std::vector<std::string> runs = folder.Runs();
    for (std::size_t i = 0; i + kKeptRuns < runs.size(); ++i)
        if (runs[i] != name) folder.Remove(runs[i]);

    ReplayFile best;
    std::string stored;
    const bool haveBest =
        folder.Read(kBestName, kMaxReplayBytes, stored) == 0 && DecodeReplay(stored, best).empty();
    stored.clear();
    if (bestLength && (!haveBest || *bestLength > best.bestLength))
        error = folder.ReplaceWithCopy(kBestName, name);
    folder.Unlock();
    return error.empty();
}

std::optional<fs::path> SaveRun(const fs::path& dataDir, const std::string& bytes, std::string& error) {
    ReplayFolder folder;
    if (!folder.Open(dataDir, error)) return std::nullopt;
    // Numbering, writing, pruning and the best run's replacement are one step for all
    // instances on the folder.
    if (!folder.Lock(kRunSaveWait)) {
        error = "another process held the lock on " + Quoted(folder.Path()) + " for " +
                std::to_string(kRunSaveWait.count() / 1000) + " s";
        return std::nullopt;
    }
    folder.SweepDeadTemps();
    std::string name;
    const int fd = folder.CreateNextRun(name, bytes, error);
    if (fd < 0) return std::nullopt;
    int err = 0;
    if (::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (err) {
        folder.Remove(name);
        error = "cannot write " + Quoted(folder.Path() / name) + ": " + ErrorText(err);
        return std::nullopt;
    }
    ReplayFile mine;
    const bool valid = DecodeReplay(bytes, mine).empty();
    if (!KeepRun(folder, name, valid ? std::optional<int32_t>(mine.bestLength) : std::nullopt, error))
        return std::nullopt;
    return folder.Path() / name;
}

ReplaySetup::~ReplaySetup() = default;

int PrepareReplay(const Options& o, ReplaySetup& setup) {
    std::string error;
    if (!LoadReplay(o.replay, setup.replay, error)) {
        std::fprintf(stderr, "coil: cannot play %s: %s\n", o.replay.c_str(), error.c_str());
        return 2;
    }
    const ReplayStart& start = setup.replay.start;
    setup.options = o;
    // The run's own settings, in memory: playback never touches the player's, and nothing is
    // left behind however it ends.
    setup.dataDir.clear();
    setup.options.settingsInMemory = true;
    setup.options.seededSettings = {{Progress::kReachedScore, start.reachedScore},
                                    {Progress::kTutorialCompleted, start.tutorialCompleted}};
    setup.options.seed = start.seed;
    setup.options.snakes = start.snakes >= 0 ? std::optional<int>(start.snakes) : std::nullopt;
    setup.options.food = start.food >= 0 ? std::optional<int>(start.food) : std::nullopt;
    setup.options.width = static_cast<int>(start.screen.x);
    setup.options.height = static_cast<int>(start.screen.y);
    return 0;
}

int StartPlayback(ReplaySetup& setup, Session& session) {
    if (StartOf(setup.options, session).dataHash != setup.replay.start.dataHash) {
        std::fprintf(stderr, "coil: cannot play %s: it was recorded with other game data than %s\n",
                     setup.options.replay.c_str(), session.dataFile().c_str());
        return 2;
    }
    session.engine().screenSize = setup.replay.start.screen;
    session.engine().time().fixedDeltaTime = setup.replay.start.fixedStep;
    session.engine().safeInsets = setup.replay.start.safe;
    return 0;
}

PlayResult PlayFrame(HostDriver& host, ReplayPlayer& player) {
    Engine& engine = host.engine();
    // Where play stands in the game's own fixed steps: a window's frames hold any number of them.
    const auto step = [&engine] { return engine.time().fixedStepCount; };
    ReplayInput in;
    if (!player.Next(in)) {
        if (player.file().cut) {
            std::printf("coil: the replay ends at fixed step %lld, where its run was cut short\n", step());
            return PlayResult::Ended;
        }
        if (player.Ended(HostDriver::PositionChecksum(engine))) return PlayResult::Ended;
        std::printf("coil: the replay left the record at fixed step %lld (its last)\n", step());
        return PlayResult::Diverged;
    }
    if (!host.Feed(StepOf(in))) {
        std::printf("coil: the replay left the record at fixed step %lld (a tap found no button)\n", step());
        return PlayResult::Diverged;
    }
    if (player.CheckpointDue() && !player.Check(HostDriver::PositionChecksum(engine))) {
        std::printf("coil: the replay left the record at fixed step %lld\n", step());
        return PlayResult::Diverged;
    }
    return PlayResult::Ran;
}

int RunReplayHeadless(const Options& o) {
    ReplaySetup setup;
    if (const int code = PrepareReplay(o, setup)) return code;
    Session session(setup.options, setup.dataDir);
    if (const int code = StartPlayback(setup, session)) return code;
    Engine& engine = session.engine();
    HostDriver host(session);
    ReplayPlayer player(setup.replay);
    int32_t best = 0;
    PlayResult result;
    while ((result = PlayFrame(host, player)) == PlayResult::Ran) best = std::max(best, PlayerLength(engine));
    if (result == PlayResult::Diverged) return 4;
    std::printf("coil replay: %lld fixed steps, seed %llu, best length %d\n", engine.time().fixedStepCount,
                static_cast<unsigned long long>(setup.replay.start.seed), static_cast<int>(best));
    std::printf("checksum: %016" PRIx64 " (%s)\n", HostDriver::PositionChecksum(engine),
                setup.replay.cut ? "cut short: as recorded to its last checkpoint" : "as recorded");
    std::fflush(stdout);
    return 0;
}

}  // namespace coil
