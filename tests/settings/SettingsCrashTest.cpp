// A writer killed at any instant must leave a file that loads, holding a value it really wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <thread>

#include "platform/settings/Settings.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;

int KillRounds() {
    const char* text = std::getenv("COIL_KILL_ROUNDS");
    if (!text || !*text) return 200;
    char* end = nullptr;
    const long rounds = std::strtol(text, &end, 10);
    return *end == '\0' && rounds > 0 && rounds <= 1000000 ? static_cast<int>(rounds) : 200;
}

// Runs in the forked child until killed. `saved` is the last value whose SetInt has returned.
[[noreturn]] void WriteScoresForever(const fs::path& file, std::atomic<int>& saved) {
    Settings settings(file);
    int score = settings.GetInt("reachedScore");
    // A bound in case the parent dies before it can kill us.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        settings.SetInt("reachedScore", ++score);
        saved.store(score);
    }
    ::_exit(0);
}

TEST(SettingsCrash, KilledWriterLeavesALoadableFileWithAValueItWrote) {
    coil::test::TempFolder folder;
    const fs::path file = folder.Path() / "settings.json";
    void* shared =
        ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* saved = new (shared) std::atomic<int>(0);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);

    const int rounds = KillRounds();
    int seen = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        saved->store(seen);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) WriteScoresForever(file, *saved);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        std::vector<std::string> logs;
        Settings settings(file, [&](const std::string& line) { logs.push_back(line); });
        ASSERT_THAT(logs, ::testing::IsEmpty());
        const int done = saved->load();
        if (!settings.HasKey("reachedScore")) {
            ASSERT_EQ(done, 0) << "a finished save was lost";
            continue;
        }
        const int score = settings.GetInt("reachedScore");
        // The killed save may or may not have reached its rename; every finished one has.
        ASSERT_GE(score, std::max(done, 1));
        ASSERT_LE(score, done + 1);
        ASSERT_GE(score, seen);
        seen = score;
    }
    EXPECT_GT(seen, 0) << "the writer never got a save done";
    // Loading removed the temp files of the killed writers.
    EXPECT_THAT(folder.Names(), ::testing::ElementsAre("settings.json"));
    ::munmap(shared, sizeof(std::atomic<int>));
}

}  // namespace
}  // namespace coil
