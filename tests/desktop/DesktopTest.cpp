// The game as a desktop program: its version, finding its files from where it is, its log,
// crash reports and the signals that end it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;
using coil::test::RunProgram;
using coil::test::TempFolder;

// A file that does not exist reads as an empty string, which lets StopRunWith poll for
// settings.json before the game has written it.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The child finds its files by itself, as a player's game does.
void NoAssetOverride() {
    ::unsetenv("COIL_ASSET_DIR");
}

TEST(Version, IsOneLineWithTheProjectVersion) {
    const auto r = RunProgram({COIL_BINARY, "--version"}, 30, NoAssetOverride);
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    // regex_match has to cover the whole output, so a second line or a missing newline fails. Both
    // "coil 1.2.3" and "coil 1.2.3 (ab12-modified)" fit, each with its newline.
    EXPECT_TRUE(std::regex_match(r.output,
                                 std::regex(R"(coil [0-9]+\.[0-9]+\.[0-9]+( \([0-9a-f]+(-modified)?\))?\n)")))
        << r.output;
}

// The build tree's executable with its files copied elsewhere, in the two layouts it knows.
TEST(AssetFolder, IsFoundFromTheExecutableWhereverItIs) {
    const fs::path built = COIL_BINARY;
    const fs::path gameData = built.parent_path() / "assets" / "game.json";
    ASSERT_TRUE(fs::is_regular_file(gameData)) << "the build copies the game's files beside it";
    struct Case {
        const char* name;
        const char* exe;     // where the executable goes, in the folder
        const char* assets;  // where game.json goes; null: nowhere
        int code;
    };
    const Case cases[] = {
        {"moved build tree", "tree/coil", "tree/assets", 0},
        {"installed", "usr/bin/coil", "usr/share/coil", 0},
        {"no files", "bare/coil", nullptr, 2},
    };
    // Each case gets a fresh folder, so files copied for one layout cannot be found by the next.
    for (const Case& c : cases) {
        TempFolder folder;
        const fs::path exe = folder.Path() / c.exe;
        fs::create_directories(exe.parent_path());
        fs::copy_file(built, exe);
        // Without this copy the game has nothing to find and is expected to end with code 2.
        if (c.assets != nullptr) {
            fs::create_directories(folder.Path() / c.assets);
            fs::copy_file(gameData, folder.Path() / c.assets / "game.json");
        }
        // The data folder lies inside the temporary folder too, so the run leaves nothing behind
        // and reads no settings of the user.
        const auto r = RunProgram(
            {exe.string(), "--headless", "--seconds", "0.5", "--data-dir", (folder.Path() / "data").string()},
            60, NoAssetOverride);
        EXPECT_EQ(r.exitCode, c.code) << c.name << ": " << r.Describe() << ": " << r.output.substr(0, 400);
        // For bare/coil the two places are share/coil beside the folder "bare", and "assets"
        // inside it. The first is the same step up and across that leads from usr/bin to
        // usr/share/coil.
        if (c.code != 0) {
            // Both places looked in are named.
            EXPECT_NE(r.output.find((folder.Path() / "share" / "coil").string()), std::string::npos)
                << r.output;
            EXPECT_NE(r.output.find((exe.parent_path() / "assets").string()), std::string::npos) << r.output;
        }
    }
}

TEST(LogFile, CopiesBothStreamsAfterItsHeaderAndMovesALargeOneAside) {
    TempFolder folder;
    const fs::path file = folder.Path() / "coil.log";
    // The unnamed stream is closed at the end of this statement, so the full size is on disk
    // before Start looks at it. One byte over the limit is the smallest file that must be moved
    // aside.
    std::ofstream(file) << std::string(LogFile::kMaxBytes + 1, 'x');
    {
        LogFile log;
        std::string why;
        ASSERT_TRUE(log.Start(file, "=== header\n", why)) << why;
        // Three ways of writing are tried: buffered stdout, stderr, and the bare descriptor. The
        // last one goes past the C streams, so it reaches the log only if the descriptor itself is
        // redirected.
        std::printf("to stdout\n");
        std::fprintf(stderr, "to stderr\n");
        ::write(2, "straight to fd 2\n", 17);
        // The file is read only after Stop, when text still held in buffers or on its way must
        // have arrived.
        log.Stop();
    }
    const std::string text = ReadAll(file);
    // rfind with start position 0 can match only at the beginning, so the header has to come first
    // and the old contents must be gone.
    EXPECT_EQ(text.rfind("=== header\n", 0), 0u) << text;
    for (const char* line : {"to stdout\n", "to stderr\n", "straight to fd 2\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(fs::file_size(folder.Path() / "coil.log.1"), LogFile::kMaxBytes + 1) << "the old log kept once";
}

TEST(CrashReport, TheStackIsInTheLogAndTheSignalEndsTheGame) {
    TempFolder folder;
    // The crash is set for 0.2 seconds and the run for 5, so the run cannot end normally before it
    // crashes.
    const auto r = RunProgram({COIL_BINARY, "--headless", "--crash-at", "0.2", "--seconds", "5", "--data-dir",
                               folder.Path().string()},
                              60);
    // The process must die of the signal itself and not exit with a code, so that whoever started
    // it still sees a crash.
    EXPECT_EQ(r.signal, SIGSEGV) << r.Describe() << ": " << r.output.substr(0, 600);
    const std::string log = ReadAll(folder.Path() / "coil.log");
    EXPECT_NE(log.find("command line: "), std::string::npos) << log;
    EXPECT_NE(log.find("coil: crashed: Segmentation fault"), std::string::npos) << log;
    // Symbolised: the frames name the functions they are in, down to the one that crashed.
    EXPECT_NE(log.find("RunHeadless"), std::string::npos) << log;
    EXPECT_NE(log.find("CrashForTesting"), std::string::npos) << log;
    EXPECT_NE(r.output.find("the crash report is in " + (folder.Path() / "coil.log").string()),
              std::string::npos)
        << r.output;
}

// Matched as plain text, so it depends on the settings being written without a space after the
// colon.
constexpr const char* kProgress = "\"tutorialCompleted\":1";

// Starts a long headless run, waits for it to make progress, and sends `signal`.
int StopRunWith(int signal, const fs::path& dataDir) {
    // The child sends its output to /dev/null and becomes the game. execl returns only on failure,
    // and then _exit ends the child at once, without running the test program's exit handlers or
    // flushing its copied buffers a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string dir = dataDir.string();
        ::execl(COIL_BINARY, COIL_BINARY, "--headless", "--seconds", "100000", "--data-dir", dir.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // One deadline serves both waits, so a slow start leaves less time for the shutdown. If
    // progress never shows, the signal is sent anyway and the caller's checks report it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Signalled in play, once the run has made progress: the tutorial of a fresh folder done.
    while (ReadAll(dataDir / "settings.json").find(kProgress) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(child, signal);
    int status = 0;
    for (;;) {
        // WNOHANG returns at once while the child still runs, which lets the loop watch the
        // deadline; a plain wait could hang for good.
        if (::waitpid(child, &status, WNOHANG) == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            // The child has been killed and waited for by now, so no process is left over. -1 can
            // be neither an exit code nor one of the values below.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Exit codes are 0 to 255, so death by a signal is moved below -100: SIGTERM, 15, gives -115.
    // That keeps a game that was simply killed apart from one that shut down and returned 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
}

TEST(StopSignals, EndARunWithItsReplaySavedAndNoTempFileLeft) {
    // The codes follow the shell's custom of 128 plus the signal number: 2 gives 130, 15 gives 143
    // and 1 gives 129.
    for (const auto& [signal, code] :
         {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}}) {
        TempFolder folder;
        EXPECT_EQ(StopRunWith(signal, folder.Path()), code) << strsignal(signal);
        std::vector<std::string> replays, temps;
        // Searches subfolders as well, so the check does not depend on where in the data folder
        // replays are kept.
        for (const auto& e : fs::recursive_directory_iterator(folder.Path())) {
            const std::string name = e.path().filename().string();
            if (e.path().extension() == ".coilrun" && name.rfind("run-", 0) == 0) replays.push_back(name);
            if (name.find(".tmp") != std::string::npos) temps.push_back(name);
        }
        EXPECT_EQ(replays.size(), 1u) << strsignal(signal) << ": the run's replay";
        // The message is evaluated only when the expectation fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(temps.empty()) << strsignal(signal) << ": " << temps.front();
        EXPECT_NE(ReadAll(folder.Path() / "coil.log").find("stopped by"), std::string::npos);
        EXPECT_NE(ReadAll(folder.Path() / "settings.json").find(kProgress), std::string::npos)
            << strsignal(signal) << ": progress kept";
    }
}

}  // namespace
}  // namespace coil
