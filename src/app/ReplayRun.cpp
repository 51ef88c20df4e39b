#include "app/ReplayRun.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/HostDriver.h"
#include "match/Match.h"
#include "platform/settings/AtomicFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "snake/Snake.h"

namespace coil {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRunPrefix = "run-";
constexpr const char* kSuffix = ".coilrun";
constexpr const char* kBestName = "best.coilrun";

int32_t PlayerLength(Engine& engine) {
    for (Snake* s : Match::Of(engine).snakes.snakes())
        if (s->player) return static_cast<int32_t>(s->score);
    return 0;
}

// The number in run-NNNNNN.coilrun, or -1 for any other name.
long RunNumber(const std::string& name) {
    const std::string prefix = kRunPrefix, suffix = kSuffix;
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stol(digits);
}

}  // namespace

ReplayStart StartOf(const Options& o, Session& session) {
    ReplayStart s;
    s.seed = o.seed;
    std::string bytes;
    // The game data loaded a moment ago from the same file; its bytes say which data it was.
    if (ReadBoundedFile(session.dataFile(), 64u << 20, bytes) == 0)
        s.dataHash = Fnv1a(bytes.data(), bytes.size());
    s.screen = session.engine().screenSize;
    s.fixedStep = session.engine().time().fixedDeltaTime;
    s.safe = session.engine().safeInsets;
    s.snakes = o.snakes.value_or(-1);
    s.food = o.food.value_or(-1);
    s.reachedScore = session.settings().GetInt("reachedScore");
    s.tutorialCompleted = session.settings().GetInt("tutorialCompleted");
    return s;
}

RunRecorder::RunRecorder(Engine& engine, const ReplayStart& start)
    : engine_(engine), recorder_(start, kCheckpointEvery) {
    engine_.beforeFrame = [this](float dt) { BeforeFrame(dt); };
    engine_.afterFrame = [this] { AfterFrame(); };
    engine_.buttonTapped = [this](Vec2 at) {
        if (input_.tapCount < ReplayInput::kMaxTaps) input_.taps[input_.tapCount++] = at;
    };
}

RunRecorder::~RunRecorder() {
    engine_.beforeFrame = nullptr;
    engine_.afterFrame = nullptr;
    engine_.buttonTapped = nullptr;
}

void RunRecorder::BeforeFrame(float dt) {
    input_.axes = Vec2(0.0f);
    if (Joystick* stick = Joystick::Active(engine_)) {
        // The game reads the snapped axes, so the record holds exactly what it read.
        stick->ForceAxes(SnapAxes(stick->axes()));
        input_.axes = stick->axes();
    }
    input_.dt = dt;
    recorder_.Record(input_);
    input_.tapCount = 0;
}

void RunRecorder::AfterFrame() {
    // The checksum walks every part: only on the frames that keep it.
    if (recorder_.CheckpointDue()) recorder_.AfterFrame(HostDriver::PositionChecksum(engine_));
    best_ = std::max(best_, PlayerLength(engine_));
}

std::string RunRecorder::Finish() {
    engine_.beforeFrame = nullptr;
    engine_.afterFrame = nullptr;
    engine_.buttonTapped = nullptr;
    recorder_.SetBestLength(best_);
    return recorder_.Finish(HostDriver::PositionChecksum(engine_));
}

bool ApplyStep(Engine& engine, const ReplayInput& in) {
    bool ok = true;
    for (uint8_t i = 0; i < in.tapCount; ++i) {
        Button* b = Button::HitTest(engine, in.taps[i]);
        if (b == nullptr) {
            ok = false;
            continue;
        }
        b->Tap();
    }
    if (Joystick* stick = Joystick::Active(engine)) stick->ForceAxes(in.axes);
    return ok;
}

bool LoadReplay(const fs::path& file, ReplayFile& replay, std::string& error) {
    std::string bytes;
    const int err = ReadBoundedFile(file, kMaxReplayBytes, bytes);
    if (err == EFBIG) {
        error = "too large for a replay";
        return false;
    }
    if (err) {
        error = ReadFileProblem(err);
        return false;
    }
    error = DecodeReplay(bytes, replay);
    return error.empty();
}

std::optional<fs::path> SaveRun(const fs::path& dataDir, const std::string& bytes, std::string& error) {
    const fs::path folder = dataDir / "replays";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return std::nullopt;
    }
    std::vector<std::pair<long, fs::path>> runs;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const long n = RunNumber(it->path().filename().string());
        if (n >= 0) runs.emplace_back(n, it->path());
    }
    std::sort(runs.begin(), runs.end());
    const long next = runs.empty() ? 1 : runs.back().first + 1;
    char name[48];
    std::snprintf(name, sizeof name, "%s%06ld%s", kRunPrefix, next, kSuffix);
    const fs::path file = folder / name;
    error = WriteFileAtomically(file, bytes);
    if (!error.empty()) return std::nullopt;
    // Oldest first out, the new one included in the count.
    const std::size_t excess = runs.size() + 1 > static_cast<std::size_t>(kKeptRuns)
                                   ? runs.size() + 1 - static_cast<std::size_t>(kKeptRuns)
                                   : 0;
    for (std::size_t i = 0; i < excess; ++i) fs::remove(runs[i].second, ec);

    ReplayFile mine, best;
    std::string why;
    if (DecodeReplay(bytes, mine).empty() &&
        (!LoadReplay(folder / kBestName, best, why) || mine.bestLength > best.bestLength)) {
        error = WriteFileAtomically(folder / kBestName, bytes);
        if (!error.empty()) return std::nullopt;
    }
    return file;
}

ReplaySetup::~ReplaySetup() {
    std::error_code ec;
    if (!dataDir.empty()) fs::remove_all(dataDir, ec);
}

int PrepareReplay(const Options& o, ReplaySetup& setup) {
    std::string error;
    if (!LoadReplay(o.replay, setup.replay, error)) {
        std::fprintf(stderr, "coil: cannot play %s: %s\n", o.replay.c_str(), error.c_str());
        return 2;
    }
    // The run's own settings, in a folder of its own: playback never touches the player's.
    char tmpl[] = "/tmp/coil-replay-XXXXXX";
    char* d = mkdtemp(tmpl);
    if (d == nullptr) {
        std::fprintf(stderr, "coil: cannot make a temporary data folder: %s\n", std::strerror(errno));
        return 1;
    }
    setup.dataDir = d;
    const ReplayStart& start = setup.replay.start;
    {
        Settings seeded(setup.dataDir / "settings.json");
        seeded.SetInt("reachedScore", start.reachedScore);
        seeded.SetInt("tutorialCompleted", start.tutorialCompleted);
    }
    setup.options = o;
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

PlayResult PlayFrame(Engine& engine, ReplayPlayer& player) {
    ReplayInput in;
    if (!player.Next(in)) {
        if (player.Ended(HostDriver::PositionChecksum(engine))) return PlayResult::Ended;
        std::printf("coil: the replay left the record at fixed step %u (its last)\n", player.frame());
        return PlayResult::Diverged;
    }
    if (!ApplyStep(engine, in)) {
        std::printf("coil: the replay left the record at fixed step %u (a tap found no button)\n",
                    player.frame());
        return PlayResult::Diverged;
    }
    engine.Frame(in.dt);
    if (player.CheckpointDue() && !player.Check(HostDriver::PositionChecksum(engine))) {
        std::printf("coil: the replay left the record at fixed step %u\n", player.frame());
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
    ReplayPlayer player(setup.replay);
    int32_t best = 0;
    PlayResult result;
    while ((result = PlayFrame(engine, player)) == PlayResult::Ran)
        best = std::max(best, PlayerLength(engine));
    if (result == PlayResult::Diverged) return 4;
    std::printf("coil replay: %u fixed steps, seed %llu, best length %d\n", player.frame(),
                static_cast<unsigned long long>(setup.replay.start.seed), static_cast<int>(best));
    std::printf("checksum: %016" PRIx64 " (as recorded)\n", HostDriver::PositionChecksum(engine));
    std::fflush(stdout);
    return 0;
}

}  // namespace coil
