// The replays folder: one writer at a time, nothing written or removed outside it, and run
// numbers that keep rising whatever their width.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ReplayRun.h"
#include "platform/replay/Replay.h"
#include "platform/replay/ReplayFolder.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;
using coil::test::ReadBytes;
using coil::test::TempFolder;
using coil::test::WriteBytes;
using ::testing::HasSubstr;

// Builds the bytes of a one-frame replay without running the game. The seed marks whose run it is,
// and `best` serves both as the best length and as the final checksum; no case here plays the run,
// so that checksum need not come from a game.
std::string RunWith(uint64_t seed, int32_t best) {
    ReplayRecorder r(ReplayStart{.seed = seed, .screen = {100, 100}});
    ReplayInput in;
    in.dt = 0.02f;
    r.Record(in);
    r.SetBestLength(best);
    return r.Finish(best);
}

// Maps each file name to its bytes, so comparing two results shows a file added, removed or
// rewritten. It does not descend into subfolders.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::directory_iterator(folder)) all[e.path().filename()] = ReadBytes(e.path());
    return all;
}

TEST(ReplayFolder, NumbersOfAnyWidthSortAndRise) {
    EXPECT_EQ(ReplayFolder::RunNumber("run-000042.coilrun"), "42");
    EXPECT_EQ(ReplayFolder::RunNumber("run-1000000000.coilrun"), "1000000000");
    EXPECT_EQ(ReplayFolder::RunNumber("run-12a.coilrun"), "");
    EXPECT_EQ(ReplayFolder::RunNumber("best.coilrun"), "");
    // Numbers are compared as digit strings of any length. Plain text order would put "1000000000"
    // before "999999999", since '1' sorts before '9'.
    EXPECT_TRUE(ReplayFolder::NumberBefore("999999999", "1000000000"));
    EXPECT_EQ(ReplayFolder::NextNumber("999999999"), "1000000000");
    EXPECT_EQ(ReplayFolder::RunName("7"), "run-000007.coilrun");

    // A planted huge number: later runs go past it, each to a name of its own.
    TempFolder dir;
    fs::create_directories(dir.Path() / "replays");
    // The content is no replay at all, so the next number has to come from the file name alone:
    // 999999999 is followed by 1000000000, one digit wider.
    WriteBytes(dir.Path() / "replays" / "run-999999999.coilrun", "planted");
    std::string error;
    std::set<fs::path> saved;
    for (int i = 0; i < 3; ++i) {
        const auto path = SaveRun(dir.Path(), RunWith(i, i), error);
        ASSERT_TRUE(path) << error;
        saved.insert(*path);
    }
    EXPECT_EQ(saved, (std::set<fs::path>{dir.Path() / "replays" / "run-1000000000.coilrun",
                                         dir.Path() / "replays" / "run-1000000001.coilrun",
                                         dir.Path() / "replays" / "run-1000000002.coilrun"}));
}

// A replays folder that is not the data folder's own: one line, the run not recorded, and
// nothing outside touched.
TEST(ReplayFolder, ALinkOrAFileOrAReadOnlyFolderIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& data, const fs::path& elsewhere);
        const char* says;
    };
    const Case cases[] = {
        {"link", [](const fs::path& d, const fs::path& e) { fs::create_directory_symlink(e, d / "replays"); },
         "is a symbolic link"},
        {"file", [](const fs::path& d, const fs::path&) { WriteBytes(d / "replays", "a file"); },
         "is not a folder"},
        {"read-only",
         [](const fs::path& d, const fs::path&) {
             // Mode 0555 still lets the folder be listed and entered, so the refusal has to come
             // from creating a file in it.
             fs::create_directory(d / "replays");
             ::chmod((d / "replays").c_str(), 0555);
         },
         "cannot create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "read-only" && ::geteuid() == 0) continue;  // root writes anyway
        TempFolder data, elsewhere;
        // 25 files are more than the 20 runs kept, so pruning that went through the link would
        // delete some of them and show up in the comparison below.
        for (int i = 1; i <= 25; ++i)
            WriteBytes(elsewhere.Path() / ("run-" + std::to_string(i) + ".coilrun"), "x");
        c.make(data.Path(), elsewhere.Path());
        const auto before = Contents(elsewhere.Path());
        // Only the "file" case gives text here. A link to a folder and a real folder are not
        // regular files, so they leave this empty and skip the last check.
        const auto beforeData =
            fs::is_regular_file(data.Path() / "replays") ? ReadBytes(data.Path() / "replays") : "";
        std::string error;
        EXPECT_FALSE(SaveRun(data.Path(), RunWith(1, 5), error));
        EXPECT_THAT(error, HasSubstr(c.says));
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(Contents(elsewhere.Path()), before);
        if (!beforeData.empty()) EXPECT_EQ(ReadBytes(data.Path() / "replays"), beforeData);
    }
}

TEST(ReplayFolder, ADeadWritersTempIsSweptAndALiveOnesIsKept) {
    TempFolder dir;
    fs::create_directories(dir.Path() / "replays");
    const pid_t dead = ::fork();
    // The child ends at once. After the parent has reaped it, its process id belongs to no running
    // writer, which is what marks a temp file as left over.
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string deadTemp = "best.coilrun.tmp-" + std::to_string(dead) + "-0";
    // The parent of the test process is still running, so a temp file carrying its id has to be
    // taken for a save in progress.
    const std::string liveTemp = "best.coilrun.tmp-" + std::to_string(::getppid()) + "-0";
    WriteBytes(dir.Path() / "replays" / deadTemp, "cut");
    WriteBytes(dir.Path() / "replays" / liveTemp, "busy");
    std::string error;
    ASSERT_TRUE(SaveRun(dir.Path(), RunWith(1, 1), error)) << error;
    EXPECT_FALSE(fs::exists(dir.Path() / "replays" / deadTemp));
    EXPECT_TRUE(fs::exists(dir.Path() / "replays" / liveTemp));
}

// Eight instances saving at once: every path one was given holds its own run, and the best
// run is the best of all.
TEST(ReplayFolder, EightProcessesSavingAtOnceEachKeepTheirOwnRun) {
    TempFolder dir;
    // 8 writers with 5 rounds make 40 saves, twice the number of runs kept, so pruning happens
    // while others are still saving.
    constexpr int kWriters = 8, kRounds = 5;
    std::vector<pid_t> pids;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child reports through its exit code and an out file, as test assertions made here
        // would not reach the parent. It leaves by _exit, so its copy of `dir` is never destroyed
        // while the others still use the folder.
        if (pid == 0) {
            std::ostringstream out;
            for (int r = 0; r < kRounds; ++r) {
                // Unique for each save: writer 7 in round 4 has seed 704. It is also the run's
                // best length, so the overall best is known in advance.
                const uint64_t seed = static_cast<uint64_t>(w * 100 + r);
                std::string error;
                const auto path = SaveRun(dir.Path(), RunWith(seed, static_cast<int32_t>(seed)), error);
                if (!path) ::_exit(2);
                out << seed << ' ' << path->string() << '\n';
            }
            WriteBytes(dir.Path() / ("out-" + std::to_string(w)), out.str());
            ::_exit(0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> paths;
    int kept = 0;
    for (int w = 0; w < kWriters; ++w) {
        std::istringstream in(ReadBytes(dir.Path() / ("out-" + std::to_string(w))));
        uint64_t seed = 0;
        std::string path;
        // Each line is a seed and a path split at white space, so the temp folder's path must
        // contain none.
        while (in >> seed >> path) {
            EXPECT_TRUE(paths.insert(path).second) << path << " was given twice";
            if (!fs::exists(path)) continue;  // pruned: only the newest runs stay
            ++kept;
            ReplayFile f;
            ASSERT_EQ(DecodeReplay(ReadBytes(path), f), "") << path;
            EXPECT_EQ(f.start.seed, seed) << path << " holds another instance's run";
        }
    }
    EXPECT_EQ(paths.size(), static_cast<size_t>(kWriters * kRounds));
    // Exact, not just an upper limit: pruning by several processes at once must not remove a run
    // too many or leave one over.
    EXPECT_EQ(kept, kKeptRuns);
    ReplayFile best;
    ASSERT_EQ(DecodeReplay(ReadBytes(dir.Path() / "replays" / "best.coilrun"), best), "");
    // The highest seed, (8 - 1) * 100 + 5 - 1 = 704, must win whichever process saved last.
    EXPECT_EQ(best.bestLength, (kWriters - 1) * 100 + kRounds - 1);
}

}  // namespace
}  // namespace coil
