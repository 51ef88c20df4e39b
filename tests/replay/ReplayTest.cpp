// A run's record: the encoding keeps every input exactly, the game plays a recorded run back
// to its checksum, and a file that is not a whole replay of ours gets one line and exit 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/ReplayRun.h"
#include "flow/Player.h"
#include "game/Autopilot.h"
#include "hud/DeathScreen.h"
#include "hud/WatchButton.h"
#include "platform/replay/Replay.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "snake/Snake.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;
using coil::test::ChildResult;
using coil::test::RunInChild;
using coil::test::TempFolder;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so callers check for that where it matters.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before a child process opens it.
void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Runs the real program in a child process and returns its exit code and output. The arguments are
// taken by value because execv wants pointers to mutable characters, which must stay alive until
// the call.
ChildResult RunCoil(std::vector<std::string> args, int timeout = 120) {
    return RunInChild(
        [&] {
            std::vector<char*> argv{const_cast<char*>(COIL_BINARY)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(COIL_BINARY, argv.data());
            // Reached only when execv fails; 127 is the shell's usual code for a command that
            // could not be run, and no case expects it.
            return 127;
        },
        timeout);
}

// The axes are snapped here, before recording, so the tests can ask for exact equality with what
// is played back.
ReplayInput Axes(float x, float y, float dt = 0.02f) {
    ReplayInput in;
    in.axes = SnapAxes({x, y});
    in.dt = dt;
    return in;
}

TEST(ReplayEncoding, EveryKindOfChangeReadsBackExactly) {
    std::vector<ReplayInput> frames;
    frames.push_back(Axes(0, 0));                              // first frame: the frame time
    for (int i = 0; i < 5; ++i) frames.push_back(Axes(0, 0));  // unchanged: a run
    frames.push_back(Axes(2 * kAxisGrid, -3 * kAxisGrid));     // a nudge
    frames.push_back(Axes(0.2f, -0.1f));                       // a medium move
    frames.push_back(Axes(-1.0f, 0.0f));                       // a jump across the stick
    frames.push_back(Axes(0.70710677f, 0.70710677f));          // off the grid: snapped
    ReplayInput tap = Axes(0.5f, 0.5f);
    tap.tapCount = 2;
    // These coordinates are exact in binary floating point, so they can be compared without a
    // tolerance.
    tap.taps[0] = {360.5f, 640.25f};
    tap.taps[1] = {1.0f, 2.0f};
    frames.push_back(tap);
    frames.push_back(Axes(0.5f, 0.5f, 1.0f / 60));                               // the frame time changes
    for (int i = 0; i < 40; ++i) frames.push_back(Axes(0.5f, 0.5f, 1.0f / 60));  // ends on a run

    ReplayStart start;
    start.seed = 77;
    start.screen = {720, 1280};
    ReplayRecorder recorder(start);
    // The recorder wants the input first and the checksum of the resulting state after it. The
    // loop gives 1000 + i for frame i, and playback must offer the same values to Check. The 52
    // frames go past two checkpoints at one every 25.
    for (size_t i = 0; i < frames.size(); ++i) {
        recorder.Record(frames[i]);
        recorder.AfterFrame(1000 + i);
    }
    ReplayFile file;
    ASSERT_EQ(DecodeReplay(recorder.Finish(42), file), "");
    EXPECT_EQ(file.start.seed, 77u);
    EXPECT_EQ(file.start.screen, Vec2(720, 1280));
    ASSERT_EQ(file.frames, frames.size());

    ReplayPlayer player(file);
    ReplayInput got;
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(player.Next(got)) << "frame " << i;
        EXPECT_EQ(got.axes, frames[i].axes) << "frame " << i;
        // Compared bit by bit: a frame time that differs in its last bit, such as a rounded 1/60,
        // could make the played run drift from the recorded one.
        EXPECT_EQ(std::bit_cast<uint32_t>(got.dt), std::bit_cast<uint32_t>(frames[i].dt)) << "frame " << i;
        // An ASSERT, because the loop below indexes both tap arrays up to this count.
        ASSERT_EQ(got.tapCount, frames[i].tapCount) << "frame " << i;
        for (int t = 0; t < got.tapCount; ++t) EXPECT_EQ(got.taps[t], frames[i].taps[t]);
        EXPECT_TRUE(player.Check(1000 + i)) << "frame " << i;
    }
    // With the frames used up Next returns false, and only then is the final checksum compared: 42
    // was given to Finish, so 43 must be refused.
    EXPECT_FALSE(player.Next(got));
    EXPECT_TRUE(player.Ended(42));
    EXPECT_FALSE(player.Ended(43));
}

TEST(ReplayEncoding, SnappedAxesStayOnTheDiscAndKeepRest) {
    for (Vec2 v : {Vec2(0.70710677f, 0.70710677f), Vec2(-1, 0), Vec2(0.3f, -0.95393f), Vec2(0, 0)}) {
        const Vec2 s = SnapAxes(v);
        // Rounding each axis by itself could push a full diagonal just outside the unit circle, so
        // the limit has no tolerance. The next check bounds how far snapping may move a point in
        // return.
        EXPECT_LE(glm::length(s), 1.0f);
        EXPECT_LE(glm::length(v - s), 2 * kAxisGrid);
    }
    EXPECT_EQ(SnapAxes({0, 0}), Vec2(0, 0));
    // Values that are not finite become the rest position instead of reaching the encoder.
    EXPECT_EQ(SnapAxes({NAN, INFINITY}), Vec2(0, 0));
}

TEST(ReplayStorage, KeepsTheLastRunsAndTheBest) {
    TempFolder dir;
    const auto runWith = [](int32_t best) {
        ReplayRecorder r(ReplayStart{.screen = {100, 100}});
        r.Record(Axes(0, 0));
        r.SetBestLength(best);
        return r.Finish(best);
    };
    std::string error;
    // With 20 runs kept this saves 23. Run 5 holds the best length, 900, and later runs are all
    // shorter, so they must not replace best.coilrun.
    for (int i = 1; i <= kKeptRuns + 3; ++i)
        ASSERT_TRUE(SaveRun(dir.Path(), runWith(i == 5 ? 900 : i), error)) << error;
    std::vector<std::string> runs;
    for (const auto& e : fs::directory_iterator(dir.Path() / "replays")) runs.push_back(e.path().filename());
    // Text order is enough here: "best" sorts before "run", and the six padded digits sort by
    // number. Folder iteration itself has no fixed order.
    std::sort(runs.begin(), runs.end());
    // The 20 newest runs, 4 to 23, plus best.coilrun, which does not count towards the limit.
    ASSERT_EQ(runs.size(), static_cast<size_t>(kKeptRuns) + 1);
    EXPECT_EQ(runs.front(), "best.coilrun");
    EXPECT_EQ(runs[1], "run-000004.coilrun");  // the three oldest went
    EXPECT_EQ(runs.back(), "run-000023.coilrun");
    ReplayFile best;
    ASSERT_TRUE(LoadReplay(dir.Path() / "replays" / "best.coilrun", best, error)) << error;
    EXPECT_EQ(best.bestLength, 900);
}

// One recorded headless run shared by the playback cases.
class ReplayPlayback : public ::testing::Test {
  protected:
    // Runs once for each suite using this fixture, so also for the derived ReplayFileCase, which
    // records a run of its own. The fixed seed and number of snakes set up the same game each
    // time.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        const ChildResult r = RunCoil({"--headless", "--seconds", "12", "--seed", "5", "--snakes", "6",
                                       "--data-dir", folder_->Path().string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // The data folder is new, so the run just recorded has the first number.
        recorded_ = ReadAll(folder_->Path() / "replays" / "run-000001.coilrun");
        const auto at = r.output.find("checksum: ");
        ASSERT_NE(at, std::string::npos);
        // "checksum: " is 10 characters long, and the 16 after it are the checksum as printed.
        // Changing that output line means changing these numbers too.
        checksum_ = r.output.substr(at + 10, 16);
    }
    static void TearDownTestSuite() { delete folder_; }

    // Static, as the suite's set-up runs before any fixture object exists; the tests only read the
    // recorded bytes and add files of their own to the folder.
    static TempFolder* folder_;
    static std::string recorded_;
    static std::string checksum_;
};
TempFolder* ReplayPlayback::folder_ = nullptr;
std::string ReplayPlayback::recorded_;
std::string ReplayPlayback::checksum_;

// A checkpoint that no longer matches: the run leaves the record there.
std::string Diverged(const std::string& bytes, size_t checkpoint) {
    // Encoding again renews the file's own checksums, so the file loads and the mismatch shows
    // only while playing. Flipping the lowest bit is enough to make the value differ. Checkpoint 3
    // is the fourth, at 4 * 25 = step 100.
    ReplayFile f;
    if (!DecodeReplay(bytes, f).empty() || f.checkpoints.size() <= checkpoint) return {};
    f.checkpoints[checkpoint] ^= 1;
    return EncodeReplay(f);
}

// The recorded run with its decoded fields changed, written back whole.
std::string Edited(const std::string& bytes, const std::function<void(ReplayFile&)>& edit) {
    // An empty result means the input did not decode, which the test reports. An edit that does
    // nothing is useful too: the recorded file is a stream of chunks, while EncodeReplay writes
    // the whole form, whose truncation is refused.
    ReplayFile f;
    if (!DecodeReplay(bytes, f).empty()) return {};
    edit(f);
    return EncodeReplay(f);
}

// About 130 bytes asking for a day of play with a single check at its very end.
std::string OneLongStretch(const std::string& bytes) {
    ReplayFile f;
    if (!DecodeReplay(bytes, f).empty()) return {};
    // At 50 frames a second this is 86400 seconds. Making the checkpoint interval equal to it
    // leaves one checkpoint for the whole run, and the loader must refuse that interval before
    // playing anything.
    f.frames = 4320000;
    f.checkpointEvery = f.frames;
    f.steps.clear();
    f.steps.push_back(8);  // the frame time, then a count of unchanged frames
    f.steps.push_back(0);
    const float dt = 1.0f;
    f.steps.append(reinterpret_cast<const char*>(&dt), 4);
    f.steps.push_back(0);
    // The first frame went with the frame time above, so 4319999 remain. They are written seven
    // bits at a time, lowest first, with the high bit set on every byte but the last: FF D5 87 02.
    uint64_t rest = f.frames - 1;
    while (rest >= 0x80) {
        f.steps.push_back(static_cast<char>((rest & 0x7F) | 0x80));
        rest >>= 7;
    }
    f.steps.push_back(static_cast<char>(rest));
    f.checkpoints = {0};
    return EncodeReplay(f);
}

// One way to change the recorded bytes, with the exit code and a piece of the output that must
// follow. `make` gets its own copy of the bytes, so a case may edit them in place.
struct FileCase {
    const char* name;
    std::function<std::string(std::string)> make;
    int exitCode;
    const char* says;
};

// Exit code 0 means the replay played, 2 that the file was refused and 4 that play left the
// record. The names also become test names, so they must be unique and made of letters and digits.
const FileCase kFileCases[] = {
    {"Intact", [](std::string b) { return b; }, 0, "(as recorded)"},
    {"Diverging", [](std::string b) { return Diverged(b, 3); }, 4,
     "the replay left the record at fixed step 100\n"},
    // The run streams to disk in chunks: one cut short plays to its last whole chunk.
    {"CutMidChunk", [](std::string b) { return b.substr(0, b.size() - 9); }, 0,
     "where its run was cut short"},
    {"WholeTruncated",
     [](std::string b) {
         // The same 9 bytes are cut as in CutMidChunk, but from the whole form, where there is no
         // earlier chunk to fall back on, so the file is refused.
         const std::string whole = Edited(b, [](ReplayFile&) {});
         return whole.substr(0, whole.size() - 9);
     },
     2, "truncated ("},
    {"WholeFlippedByte",
     [](std::string b) {
         std::string whole = Edited(b, [](ReplayFile&) {});
         whole[whole.size() / 2] ^= 0x10;
         return whole;
     },
     2, "damaged (checksum mismatch)"},
    {"HeaderOnly", [](std::string b) { return b.substr(0, 12); }, 2, "truncated (the header is cut short)"},
    {"FlippedByte",
     [](std::string b) {
         // The flip used for the whole form, now in the streamed one: the damage is found by a
         // chunk's checksum, so the message can say where that chunk starts. Damage must not pass
         // for a run cut short.
         b[b.size() / 2] ^= 0x10;
         return b;
     },
     2, "damaged (checksum mismatch in the chunk at byte "},
    {"Foreign", [](std::string) { return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16); }, 2,
     "not a replay file"},
    {"NewerVersion",
     [](std::string b) {
         // Byte 8 holds the version. One above the current version must be reported as newer, not
         // as damage.
         b[8] = static_cast<char>(kReplayVersion + 1);
         return b;
     },
     2, "made by a newer version of the game"},
    {"Empty", [](std::string) { return std::string(); }, 2, "the file is empty"},
    {"OneLongStretch", OneLongStretch, 2, "damaged (checkpoints every 4320000 frames, not 25)"},
    {"HugeScreen",
     [](std::string b) { return Edited(b, [](ReplayFile& f) {
                             f.start.screen = {16384, 16384};
                         }); }, 2,
     "damaged (screen size out of range)"},
    {"TooManyBots", [](std::string b) { return Edited(b, [](ReplayFile& f) { f.start.snakes = 1001; }); }, 2,
     "the replay asks for 1001 bots (at most 1000)"},
};

class ReplayFileCase : public ReplayPlayback, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ReplayFileCase, PlaysOrSaysWhyInOneLine) {
    const FileCase& c = GetParam();
    ASSERT_FALSE(recorded_.empty());
    const std::string bytes = c.make(recorded_);
    // The helpers return an empty string when they cannot decode the recording. Without this check
    // such a case would silently test an empty file.
    ASSERT_TRUE(!bytes.empty() || std::string(c.name) == "Empty");
    const fs::path file = folder_->Path() / (std::string(c.name) + ".coilrun");
    WriteAll(file, bytes);
    const ChildResult r = RunCoil({"--headless", "--replay", file.string()});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    // Only a full playback reaches the recorded end state; a cut run stops earlier and has another
    // checksum.
    if (c.exitCode == 0 && r.output.find("cut short") == std::string::npos)
        EXPECT_NE(r.output.find("checksum: " + checksum_), std::string::npos) << r.output;
    // A refusal is exactly one line, counted by its line break, and rfind from position 0 checks
    // that the output begins with the prefix.
    if (c.exitCode == 2) {
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_EQ(r.output.rfind("coil: cannot play ", 0), 0u) << r.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReplayFileCase, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A link named on the command line is the player's own choice, unlike a replays folder that is a
// link, which saving refuses.
TEST_F(ReplayPlayback, ALinkThePlayerTypedIsFollowed) {
    const fs::path file = folder_->Path() / "linked-target.coilrun";
    WriteAll(file, recorded_);
    const fs::path link = folder_->Path() / "typed.coilrun";
    fs::create_symlink(file, link);
    const ChildResult r = RunCoil({"--headless", "--replay", link.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("checksum: " + checksum_ + " (as recorded)"), std::string::npos) << r.output;
}

// Without --data-dir a headless run neither reads nor writes the player's folder.
TEST_F(ReplayPlayback, AHeadlessRunWithoutADataFolderLeavesThePlayersAlone) {
    TempFolder home;
    const fs::path mine = home.Path() / "coil";
    fs::create_directories(mine / "replays");
    // A score other than 0, so that reading this file by mistake would show in the output checked
    // below.
    WriteAll(mine / "settings.json", "{\"version\": 1, \"values\": {\"reachedScore\": 132}}\n");
    WriteAll(mine / "replays" / "best.coilrun", recorded_);
    // Folders are listed with empty content, so even a new empty folder changes the result.
    // Sorting is needed because the iteration order is not fixed.
    const auto snapshot = [&] {
        std::vector<std::pair<std::string, std::string>> all;
        for (const auto& e : fs::recursive_directory_iterator(home.Path()))
            all.emplace_back(e.path().string(), e.is_regular_file() ? ReadAll(e.path()) : "");
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto before = snapshot();
    // The variable is set inside the child, so the test process keeps its own environment and
    // later tests are not affected.
    const ChildResult r = RunInChild(
        [&] {
            ::setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
            const char* argv[] = {COIL_BINARY, "--headless", "--seconds", "5", "--seed", "1", nullptr};
            ::execv(COIL_BINARY, const_cast<char**>(argv));
            return 127;
        },
        120);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("reachedScore 0"), std::string::npos) << "it plays from defaults: " << r.output;
    // No "replay: " line may be printed, as the run has no folder to be recorded in.
    EXPECT_EQ(r.output.find("replay: "), std::string::npos) << r.output;
    EXPECT_EQ(snapshot(), before);
}

// A recording run killed at any point: what it streamed plays to its last whole chunk, and the
// next start leaves nothing of it behind but the run.
TEST(ReplayStreaming, AKilledRunIsWatchableToItsLastChunk) {
    // Different delays let the kill land during start-up or well into recording. Where exactly
    // depends on the machine, so the checks accept each valid outcome: no file yet, a file without
    // a whole chunk, or a run playable up to its cut.
    for (const int ms : {30, 200, 700}) {
        SCOPED_TRACE(std::to_string(ms) + " ms");
        TempFolder dir;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Forked by hand because the test needs the process id to kill it; its output goes to
            // /dev/null to keep the test log readable.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string d = dir.Path().string();
            const char* argv[] = {COIL_BINARY, "--headless", "--seconds", "3600", "--snakes",
                                  "6",         "--data-dir", d.c_str(),   nullptr};
            ::execv(COIL_BINARY, const_cast<char**>(argv));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const fs::path run = dir.Path() / "replays" / "run-000001.coilrun";
        if (fs::exists(run)) {
            const ChildResult r = RunCoil({"--headless", "--replay", run.string()});
            if (r.exitCode == 2)
                EXPECT_NE(r.output.find("cut before its first chunk"), std::string::npos) << r.output;
            else
                EXPECT_EQ(r.exitCode, 0) << r.output;
            if (r.exitCode == 0)
                EXPECT_NE(r.output.find("where its run was cut short"), std::string::npos) << r.output;
        }
        // A second, short run in the same folder has to finish normally and sweep up the temp
        // files the killed one left.
        const ChildResult next = RunCoil({"--headless", "--seconds", "1", "--data-dir", dir.Path().string()});
        ASSERT_EQ(next.exitCode, 0) << next.output;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

TEST(ReplayStreaming, TheRecorderKeepsOnlyTheChunkInMemory) {
    ReplayRecorder r(ReplayStart{.screen = {100, 100}});
    std::string file = r.StreamHeader();
    std::size_t largest = 0;
    // The 7 extra frames leave a part-filled chunk when the loop ends. The axes change on every
    // frame, so the frames cannot shrink into one run of unchanged input and hide a chunk that
    // keeps growing.
    for (uint32_t i = 0; i < 20 * kReplayChunkFrames + 7; ++i) {
        r.Record(Axes(static_cast<float>(i % 7) * 0.1f, 0.0f));
        // The order matters: the checkpoint of this frame has to be in the recorder before the
        // chunk holding the frame is taken.
        if (r.CheckpointDue()) r.AfterFrame(i);
        if (r.ChunkDue()) {
            const std::string chunk = r.TakeChunk();
            largest = std::max(largest, chunk.size());
            file += chunk;
        }
    }
    EXPECT_LT(largest, 2000u) << "a chunk holds its own frames only";
    // FinishChunk adds the last 7 frames and the final checksum 9. Without it the same file
    // decodes as cut, with just the 20 full chunks.
    const std::string whole = file + r.FinishChunk(9);
    ReplayFile f;
    ASSERT_EQ(DecodeReplay(whole, f), "");
    EXPECT_FALSE(f.cut);
    EXPECT_EQ(f.frames, 20 * kReplayChunkFrames + 7);
    EXPECT_EQ(f.finalChecksum, 9u);
    ASSERT_EQ(DecodeReplay(file, f), "");
    EXPECT_TRUE(f.cut);
    EXPECT_EQ(f.frames, 20 * kReplayChunkFrames);
}

TEST_F(ReplayPlayback, OtherGameDataIsRefused) {
    const fs::path data = folder_->Path() / "game.json";
    // The extra line break leaves the game's values unchanged but not the text, so this shows that
    // a replay is tied to the exact data file it was recorded with.
    WriteAll(data, ReadAll(fs::path(COIL_ASSET_DIR) / "game.json") + "\n");
    const fs::path file = folder_->Path() / "run.coilrun";
    WriteAll(file, recorded_);
    const ChildResult r = RunCoil({"--headless", "--replay", file.string(), "--data", data.string()});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("recorded with other game data"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace coil

namespace coil {
namespace {

TEST(WatchButton, OnTheEndScreenAsksTheHostAndLeavesTheRunAlone) {
    TempFolder dir;
    // Stored before the Session is made on the same folder, so the game starts with the setting in
    // place.
    Settings(dir.Path() / "settings.json").SetInt("tutorialCompleted", 1);
    Options o;
    o.snakes = 3;
    Session session(o, dir.Path());
    Engine& engine = session.engine();
    Autopilot pilot(engine);
    pilot.tapRetry = false;
    const float dt = engine.time().fixedDeltaTime;
    Player* player = nullptr;
    // The pilot acts before each frame until a player with a snake exists. The limit of 200 frames
    // turns a game that never starts into a failure instead of an endless loop.
    for (int i = 0; i < 200 && (player == nullptr || !player->playerSnake); ++i) {
        pilot.BeforeFrame();
        engine.Frame(dt);
        player = engine.FindObjectOfType<Player>();
    }
    ASSERT_TRUE(player != nullptr && player->playerSnake);
    player->playerSnake->Die(nullptr);
    Button* watch = nullptr;
    // The pilot is no longer called, so nothing taps while the end screen comes up. The buttons
    // are looked up anew after each frame, and one that exists but is not active does not count.
    for (int i = 0; i < 200 && watch == nullptr; ++i) {
        engine.Frame(dt);
        std::vector<Button*> buttons;
        engine.FindObjectsOfType(buttons);
        for (Button* b : buttons)
            if (b->targetType == "WatchButton" && b->gameObject()->activeInHierarchy()) watch = b;
    }
    ASSERT_NE(watch, nullptr) << "no Watch on the end screen";
    // Hitting the button's centre must find this very button, so nothing may lie over it. The
    // request is still empty here, so the tap alone must have set it.
    EXPECT_EQ(Button::HitTest(engine, watch->gameObject()->GetComponent<UiRect>()->center()), watch);
    EXPECT_TRUE(engine.hostRequest.empty());
    EXPECT_TRUE(watch->Tap());
    EXPECT_EQ(engine.hostRequest, WatchButton::kRequest);
    engine.Frame(dt);
    EXPECT_NE(engine.FindObjectOfType<DeathScreen>(), nullptr)
        << "the game itself does nothing with the request";
}

}  // namespace
}  // namespace coil
