// Watching a run in the window, as a picture: a record shown at a phone's portrait and
// landscape sizes has the "Replay" strip (progress bar and the chosen speed, in the strip's
// yellow) along the window's bottom edge, scaled from its short side. Skipped without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/Window.h"
#include "support/TempFolder.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace coil {
namespace {

namespace fs = std::filesystem;

// The command goes through the shell, so the binary's path is quoted against spaces and both
// output streams are thrown away; a failed run shows up only as its exit code. If the shell did
// not exit normally, or could not be started, the result is -1, which no real exit code equals.
int RunCoil(const std::string& arguments) {
    const std::string command = std::string("\"") + COIL_BINARY + "\" " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The strip's yellow (0.98, 0.80, 0.25): the bar's progress and the chosen speed.
bool StripYellow(const unsigned char* c) {
    // In bytes the colour is about (250, 204, 64), and each bound leaves room for blended edges.
    // The ceiling on green keeps white out, and the floor on blue keeps out a pure yellow.
    return c[0] >= 230 && c[1] >= 180 && c[1] <= 225 && c[2] >= 40 && c[2] <= 95;
}

TEST(WatchScreenshot, TheReplayStripShowsScaledIntoPortraitAndLandscape) {
    std::string why;
    if (!SdlWindow::DisplayAvailable(why)) GTEST_SKIP() << why;
    const test::TempFolder folder("coil-watch");
    const fs::path dir = folder.Path();
    // Two runs of the binary share one data folder: this one plays four seconds without a window
    // and leaves a record behind, the later ones open that record. Portrait and landscape
    // therefore show the same run.
    ASSERT_EQ(RunCoil("--headless --seconds 4 --seed 3 --snakes 6 --size 720x1280 --data-dir \"" +
                      dir.string() + "\""),
              0);
    const fs::path run = dir / "replays" / "run-000001.coilrun";
    ASSERT_TRUE(fs::exists(run));

    struct Size {
        int width, height;
    };
    for (const Size size : {Size{390, 844}, Size{844, 390}}) {
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(name);
        const fs::path png = dir / (name + ".png");
        ASSERT_EQ(
            RunCoil("--replay \"" + run.string() + "\" --screenshot \"" + png.string() +
                    "\" --after 1 --size " + name + " --watch-speed 2 --data-dir \"" + dir.string() + "\""),
            0);
        int w = 0, h = 0, channels = 0;
        // Asking for three channels makes the buffer three bytes a pixel whatever the PNG holds,
        // which the `* 3` below relies on.
        unsigned char* data = stbi_load(png.c_str(), &w, &h, &channels, 3);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(w, size.width);
        ASSERT_EQ(h, size.height);
        const float scale = std::min(w, h) / 720.0f;
        const int left = 0, right = w;
        // For 390x844 the scale is 390 / 720 = 0.54, so the strip is 71 pixels high and starts at
        // row 772, one row of slack included. Rows count from the top here.
        const int stripTop = h - static_cast<int>(132 * scale) - 1;
        int inStrip = 0, chosenSide = 0, above = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!StripYellow(data + (static_cast<size_t>(y) * w + x) * 3)) continue;
                if (y >= stripTop && x >= left && x < right) {
                    ++inStrip;
                    // The right third counts as the speed side: beyond x = 260 in portrait and x =
                    // 562 in landscape. Yellow left of that is taken as the progress bar.
                    if (x > left + (right - left) * 2 / 3) ++chosenSide;
                } else {
                    ++above;
                }
            }
        stbi_image_free(data);
        std::printf("%s: strip yellow %d (%d on the speed side), elsewhere %d\n", name.c_str(), inStrip,
                    chosenSide, above);
        // The area grows with the square of the scale: at 390 pixels on the short side the bound
        // is about 176 pixels.
        EXPECT_GE(chosenSide, 150 * scale * scale * 4) << "the chosen speed, 2x, is marked";
        EXPECT_GE(inStrip - chosenSide, 20) << "the progress bar has begun";
        EXPECT_LT(above, inStrip) << "the strip's yellow belongs to the strip";
    }
}

}  // namespace
}  // namespace coil
