// One simulation everywhere: the same seed and the same (autopilot's) steering end on the same
// positions, bit for bit, headless and in a window (offscreen video driver).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;

std::string Checksum(const std::string& arguments, const fs::path& dataDir) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen \"") + COIL_BINARY + "\" " +
                                arguments + " --data-dir \"" + dataDir.string() + "\" 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, got);
        ::pclose(p);
    }
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("checksum: ([0-9a-f]{16})"))) return "none in: " + out;
    return m[1];
}

TEST(SameRun, HeadlessAndWindowEndOnTheSameChecksum) {
    const test::TempFolder dir("coil-same-run");
    for (const char* seed : {"1", "4"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        // 400 steps: through the tutorial's first stages, with their stops of time, into play.
        const std::string headless =
            Checksum(std::string("--headless --seconds 8 --seed ") + seed, dir.Path());
        const std::string window = Checksum(std::string("--bench-frames 400 --seed ") + seed, dir.Path());
        EXPECT_EQ(headless.size(), 16u) << headless;
        EXPECT_EQ(headless, window);
    }
}

}  // namespace
}  // namespace coil
