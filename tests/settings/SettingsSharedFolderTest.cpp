// Two game instances on one data folder, and a folder someone has tampered with: a record is
// never lowered, and a save never writes through a planted link.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "platform/settings/Settings.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;
using coil::test::ReadBytes;
using coil::test::RunInChild;
using coil::test::TempFolder;
using coil::test::WriteBytes;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

Settings Open(const fs::path& file, std::vector<std::string>* logs = nullptr) {
    Settings s(file, [logs](const std::string& line) {
        if (logs) logs->push_back(line);
    });
    s.KeepHighest("reachedScore");
    s.KeepHighest("tutorialCompleted");
    return s;
}

int StoredScore(const fs::path& file) {
    const std::string bytes = ReadBytes(file);
    if (bytes.empty()) return 0;
    return nlohmann::json::parse(bytes)["values"].value("reachedScore", 0);
}

TEST(SettingsSharedFolder, TwoInstancesMergeInsteadOfReplacing) {
    TempFolder folder;
    const fs::path file = folder.Path() / "settings.json";
    Settings first = Open(file);
    Settings second = Open(file);
    first.SetInt("tutorialCompleted", 1);
    first.SetInt("reachedScore", 300);
    second.SetInt("reachedScore", 120);  // its own best; the other's 300 stays
    second.SetInt("volume", 4);          // any other entry: the writer's value
    first.SetInt("volume", 7);

    EXPECT_EQ(second.GetInt("reachedScore"), 300) << "the merge is taken in, so its next save keeps it";
    Settings later = Open(file);
    EXPECT_EQ(later.GetInt("reachedScore"), 300);
    EXPECT_EQ(later.GetInt("tutorialCompleted"), 1);
    EXPECT_EQ(later.GetInt("volume"), 7);
}

// Processes racing to save rising records: the file's record only ever rises, and ends as the
// highest any of them saved.
TEST(SettingsSharedFolder, RacingProcessesNeverLowerTheRecord) {
    TempFolder folder;
    const fs::path file = folder.Path() / "settings.json";
    constexpr int kWriters = 3;
    constexpr int kSaves = 150;
    void* shared = ::mmap(nullptr, sizeof(std::atomic<int>) * kWriters, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* best = new (shared) std::atomic<int>[kWriters]();

    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::mt19937 random(static_cast<unsigned>(w) * 7919u + 1u);
            Settings settings = Open(file);
            int mine = 0;
            for (int i = 0; i < kSaves; ++i) {
                mine += 1 + static_cast<int>(random() % 50);
                // What the game does at a death: save when it beats the best it knows.
                if (mine > settings.GetInt("reachedScore")) settings.SetInt("reachedScore", mine);
                if (w == 0 && i == kSaves / 2) settings.SetInt("tutorialCompleted", 1);
                best[w].store(std::max(best[w].load(), mine));
                if (settings.SaveFailed()) ::_exit(3);
            }
            // _exit skips the destructor, which would wait for a save another writer delayed.
            ::_exit(settings.WaitForPendingSave(std::chrono::seconds(10)) ? 0 : 4);
        }
        writers.push_back(pid);
    }
    int seen = 0;
    int lowered = 0;
    std::vector<int> statuses(writers.size(), -1);
    bool running = true;
    while (running) {
        running = false;
        for (std::size_t w = 0; w < writers.size(); ++w)
            if (statuses[w] == -1 && ::waitpid(writers[w], &statuses[w], WNOHANG) == 0) {
                statuses[w] = -1;
                running = true;
            }
        const int now = StoredScore(file);  // the file is replaced whole, never seen half-written
        if (now < seen) ++lowered;
        seen = std::max(seen, now);
    }
    for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    EXPECT_EQ(lowered, 0) << "the record in the file went down";
    int highest = 0;
    for (int w = 0; w < kWriters; ++w) highest = std::max(highest, best[w].load());
    Settings after = Open(file);
    EXPECT_EQ(after.GetInt("reachedScore"), highest);
    EXPECT_EQ(after.GetInt("tutorialCompleted"), 1);
    ::munmap(shared, sizeof(std::atomic<int>) * kWriters);
}

TEST(SettingsSharedFolder, AHeldLockDelaysASaveOffTheStepAndNeverDropsIt) {
    TempFolder folder;
    const fs::path file = folder.Path() / "settings.json";
    // Another process holds the lock for 300 ms. A process, not a thread: a fork while another
    // thread runs may copy a lock that thread holds (the sanitizer's allocator's) into the child.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int own = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
        if (own < 0 || ::flock(own, LOCK_EX) != 0) ::_exit(1);
        (void)!::write(ready[1], "x", 1);
        ::usleep(300000);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    // Exit 1: a change waited in the step; 2: the save was dropped.
    const auto waited = RunInChild(
        [&] {
            Settings s(file);  // its lines go to the output
            double worst = 0;
            for (int score = 1; score <= 9; ++score) {
                const auto t0 = std::chrono::steady_clock::now();
                s.SetInt("reachedScore", score);
                worst = std::max(
                    worst,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            if (worst >= 20) return 1;
            if (s.SaveFailed() || !s.WaitForPendingSave(std::chrono::seconds(10))) return 2;
            return 0;
        },
        30);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(waited.exitCode, 0) << waited.Describe() << ": " << waited.output;
    EXPECT_THAT(waited.output, HasSubstr("holds the lock on"));
    EXPECT_EQ(StoredScore(file), 9);

    const int dir = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    // flock belongs to the open file, so a child's Settings competes with this descriptor.
    ASSERT_EQ(::flock(dir, LOCK_EX), 0);  // and now never released
    const auto stuck = RunInChild(
        [&] {
            Settings s(file);
            s.SetInt("reachedScore", 10);
            return 0;
        },
        30);
    ::close(dir);
    EXPECT_EQ(stuck.exitCode, 0) << stuck.Describe() << ": " << stuck.output;
    EXPECT_THAT(stuck.output, HasSubstr("progress not saved: another process held the lock on"));
    EXPECT_THAT(stuck.output, HasSubstr("reachedScore 10"));
    EXPECT_EQ(StoredScore(file), 9);
}

TEST(SettingsSharedFolder, ALinkPlantedAtTheTempNameIsNeverWrittenThrough) {
    TempFolder folder;
    const fs::path file = folder.Path() / "settings.json";
    const fs::path victim = folder.Path() / "victim";
    WriteBytes(victim, "precious");
    // Every name this process would try first; and a dangling one that O_CREAT would follow.
    for (int n = 0; n < 3; ++n)
        fs::create_symlink(victim, folder.Path() / ("settings.json.tmp-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(n)));
    fs::create_symlink(folder.Path() / "created-through-link",
                       folder.Path() / ("settings.json.tmp-" + std::to_string(::getpid()) + "-3"));
    std::vector<std::string> logs;
    Settings settings = Open(file, &logs);
    settings.SetInt("reachedScore", 42);
    EXPECT_FALSE(settings.SaveFailed());
    EXPECT_THAT(logs, IsEmpty());
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_FALSE(fs::exists(folder.Path() / "created-through-link"));
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(Open(file).GetInt("reachedScore"), 42);
}

TEST(SettingsSharedFolder, AFileDamagedWhilePlayingIsKeptAsideNotOverwritten) {
    TempFolder folder;
    const fs::path file = folder.Path() / "settings.json";
    std::vector<std::string> logs;
    Settings settings = Open(file, &logs);
    settings.SetInt("reachedScore", 5);
    WriteBytes(file, "{\"version\": 1, \"values\": ");
    settings.SetInt("reachedScore", 6);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_THAT(logs[0], HasSubstr("is damaged (not valid JSON); kept it as"));
    EXPECT_EQ(Open(file).GetInt("reachedScore"), 6);
    EXPECT_EQ(folder.Names().size(), 2u) << "the damaged copy beside the new file";
}

}  // namespace
}  // namespace coil
