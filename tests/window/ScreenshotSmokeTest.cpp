// Runs the game itself for seeded screenshots and reads the pictures back: a match must show
// ground, snakes and the HUD, the end screen after a forced death its goal text, and the
// settings screen the values saved.
// Skipped where no display can be opened.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/Window.h"
#include "support/TempFolder.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace coil {
namespace {

namespace fs = std::filesystem;

// The canvas's own size, so UI pixels are picture pixels (small text would be too thin to count).
constexpr int kWidth = 720;
constexpr int kHeight = 1280;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    struct Rgb {
        int r, g, b;
    };
    // x from the left, y from the top.
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    template <class Pred>
    int Count(int x0, int y0, int x1, int y1, Pred pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pred(At(x, y))) ++n;
        return n;
    }
};

class ScreenshotSmokeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!SdlWindow::DisplayAvailable(why)) GTEST_SKIP() << why;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::make_unique<test::TempFolder>("coil-shot-" + std::string(info->name()));
        dir_ = folder_->Path();
    }
    void TearDown() override {
        if (folder_ && HasFailure()) folder_->Keep();
    }

    void WriteSettings(const std::string& values) {
        std::ofstream(dir_ / "settings.json") << R"({"version": 1, "values": {)" << values << "}}";
    }

    // Runs coil with the arguments and a data folder of the test's own; returns its exit code.
    int Run(const std::string& arguments) {
        const fs::path err = dir_ / "stderr.txt";
        const std::string command = std::string("\"") + COIL_BINARY + "\" " + arguments + " --data-dir \"" +
                                    dir_.string() + "\" >/dev/null 2>\"" + err.string() + "\"";
        const int status = std::system(command.c_str());
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        stderr_ = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Picture Shoot(const std::string& name, const std::string& arguments) {
        const fs::path png = dir_ / name;
        const int code = Run("--screenshot \"" + png.string() + "\" --size " + std::to_string(kWidth) + "x" +
                             std::to_string(kHeight) + " " + arguments);
        Picture p;
        EXPECT_EQ(code, 0) << stderr_;
        int channels = 0;
        unsigned char* data = stbi_load(png.c_str(), &p.width, &p.height, &channels, 3);
        EXPECT_NE(data, nullptr) << "no picture at " << png;
        if (data == nullptr) return p;
        p.rgb.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
        stbi_image_free(data);
        return p;
    }

    std::unique_ptr<test::TempFolder> folder_;
    fs::path dir_;
    std::string stderr_;
};

bool NearWhite(Picture::Rgb c) {
    return c.r >= 220 && c.g >= 220 && c.b >= 220;
}

// The end screen's goal text colour (1, 0.9, 0.4), drawn over everything else there.
bool GoalYellow(Picture::Rgb c) {
    return c.r >= 225 && c.g >= 195 && c.g <= 245 && c.b >= 60 && c.b <= 140;
}

// The ground's blue-grey, lit or in shade, and its grid lines.
bool Ground(Picture::Rgb c) {
    return c.b > c.r + 6 && c.b >= c.g && c.b >= 25 && c.b <= 120 && c.r >= 15;
}

// Snake bodies and food: strong colour, far from the greys of ground and UI.
bool Vivid(Picture::Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi >= 140 && hi - lo >= 90;
}

TEST_F(ScreenshotSmokeTest, ASeededMatchShowsGroundSnakesAndTheHud) {
    WriteSettings(R"("tutorialCompleted": 1)");
    const Picture p = Shoot("match.png", "--after 2.5 --seed 2");
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);

    std::set<int> colours;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const auto c = p.At(x, y);
            colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        }
    const int all = p.width * p.height;
    const int ground = p.Count(0, 0, p.width, p.height, Ground);
    const int vivid = p.Count(0, 0, p.width, p.height, Vivid);
    // The HUD's top band: pause button, length label and leaderboard, all in white.
    const int hudWhite = p.Count(0, 0, p.width, p.height / 8, NearWhite);
    const int leaderboardWhite = p.Count(p.width * 6 / 10, 0, p.width, p.height / 4, NearWhite);
    const int pauseWhite = p.Count(0, 0, 100, 100, NearWhite);
    RecordProperty("distinctColours", static_cast<int>(colours.size()));
    std::printf("colours %zu, ground %d, vivid %d, hud %d, board %d, pause %d of %d\n", colours.size(),
                ground, vivid, hudWhite, leaderboardWhite, pauseWhite, all);

    EXPECT_GE(colours.size(), 400u) << "a flat or nearly blank picture";
    EXPECT_GE(ground, all / 4) << "the ground should fill much of the view";
    EXPECT_GE(vivid, all / 50) << "snakes and food should show";
    EXPECT_GE(hudWhite, 600) << "the length label and leaderboard text";
    EXPECT_GE(leaderboardWhite, 600) << "leaderboard rows";
    EXPECT_GE(pauseWhite, 200) << "the pause button's bars";
}

TEST_F(ScreenshotSmokeTest, TheEndScreenAfterAForcedDeathShowsTheGoal) {
    WriteSettings(R"("tutorialCompleted": 1)");
    const Picture p = Shoot("end.png", "--after 4 --kill-player-at 1.5 --seed 2");
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    // "Reach 500" sits 45 pixels below the centre, about 180 x 30 pixels.
    const int goal = p.Count(200, 655, 520, 715, GoalYellow);
    const int elsewhere =
        p.Count(0, 0, p.width, 645, GoalYellow) + p.Count(0, 725, p.width, p.height, GoalYellow);
    std::printf("goal-coloured pixels: %d in the text's area, %d elsewhere\n", goal, elsewhere);
    EXPECT_GE(goal, 500);
    EXPECT_LT(elsewhere, goal / 4) << "the rest of the end screen is dimmed";
    // "Game over" in white at the top of the screen's block, and the retry button's white label below.
    EXPECT_GE(p.Count(200, 355, 520, 405, NearWhite), 400);
    EXPECT_GE(p.Count(190, 885, 350, 935, NearWhite), 200);
}

// The settings screen's accent (0.13, 0.50, 0.27): switches that are on, the chosen cap, Done.
bool Accent(Picture::Rgb c) {
    return c.g >= 105 && c.g <= 150 && c.r >= 15 && c.r <= 55 && c.b >= 50 && c.b <= 90;
}

TEST_F(ScreenshotSmokeTest, TheSettingsScreenShowsTheSavedValuesOverADimmedGame) {
    WriteSettings(
        R"("tutorialCompleted": 1, "leftHanded": 1, "haptics": 0, "frameCap": 30, "volume": 40, "effects": 2)");
    const Picture p = Shoot("settings.png", "--after 0.5 --seed 2 --open-settings");
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    // One column at 720 x 1280: title, then rows about 130 pixels apart from y 238, Done at 1158
    // on the right of its row (Controls is on the left); the volume's figure over its bar's right end.
    const int title = p.Count(230, 92, 490, 152, NearWhite);
    const int leftHanded = p.Count(465, 200, 630, 275, Accent);
    const int vibration = p.Count(465, 330, 630, 405, Accent);
    const int cap30 = p.Count(382, 450, 503, 546, Accent), cap60 = p.Count(514, 450, 636, 546, Accent);
    const int effectsAuto = p.Count(276, 582, 388, 676, Accent),
              effectsLow = p.Count(522, 582, 634, 676, Accent);
    const int value = p.Count(465, 975, 515, 1010, NearWhite);
    const int done = p.Count(376, 1108, 638, 1209, Accent);
    const int outside = p.Count(0, 0, p.width, 30, Accent) + p.Count(0, 1250, p.width, p.height, Accent);
    std::printf(
        "title %d, left-handed %d, vibration %d, 30 %d, 60 %d, auto %d, low %d, value %d, done %d, "
        "outside %d\n",
        title, leftHanded, vibration, cap30, cap60, effectsAuto, effectsLow, value, done, outside);
    EXPECT_GE(title, 1000) << "\"Settings\"";
    EXPECT_GE(leftHanded, 4000) << "left-handed is on";
    EXPECT_LT(vibration, 200) << "vibration is off";
    EXPECT_GE(cap30, 8000) << "30 is the chosen cap";
    EXPECT_LT(cap60, 200);
    EXPECT_GE(effectsLow, 8000) << "low effects are chosen";
    EXPECT_LT(effectsAuto, 200);
    EXPECT_GE(value, 80) << "the volume's figure";
    EXPECT_GE(done, 21000) << "the Done button";
    EXPECT_LT(outside, 50) << "the game around the panel is dimmed";
}

TEST_F(ScreenshotSmokeTest, AFrameCapOtherThan30Or60FallsBackTo60AndSaysSo) {
    WriteSettings(R"("tutorialCompleted": 1, "frameCap": 45, "leftHanded": 3, "haptics": 0)");
    const Picture p = Shoot("cap.png", "--after 0.5 --seed 2");
    EXPECT_EQ(p.width, kWidth);
    EXPECT_NE(stderr_.find("\"frameCap\" is 45, expected 30 or 60; using 60"), std::string::npos) << stderr_;
    EXPECT_NE(stderr_.find("\"leftHanded\" is 3, expected 0 or 1; using 0"), std::string::npos) << stderr_;
    EXPECT_EQ(stderr_.find("haptics"), std::string::npos) << "a good value is not mentioned";
    // The file is the player's: nothing in it is rewritten by reading it.
    std::ifstream in(dir_ / "settings.json");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("45"), std::string::npos);
}

}  // namespace
}  // namespace coil
