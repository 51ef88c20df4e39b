// The survival table: reading a run's line, the summary's figures, the flags that ask for it,
// and one small table played by the game itself.
#include <gtest/gtest.h>
#include <stdio.h>

#include <array>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Survival.h"

namespace coil {
namespace {

TEST(SurvivalRunLine, IsFoundAmongTheRunsOtherOutput) {
    struct Case {
        const char* output;
        bool found;
        unsigned long long seed;
        float lived;
        const char* cause;
    };
    const Case cases[] = {
        {"coil headless: ...\nrun: seed 7 lived 12.34 s, ran into Dax\n", true, 7, 12.34f, "ran into Dax"},
        {"run: seed 3 lived 300.00 s, alive at the cap", true, 3, 300.0f, "alive at the cap"},
        {"grid: 90 x 90 cells\nrun: seed 1 lived 0.50 s, hit the wall\nlog after\n", true, 1, 0.5f,
         "hit the wall"},
        {"", false, 0, 0, ""},
        {"run: seed x lived 1 s, hit the wall\n", false, 0, 0, ""},
        {"run: seed 2 lived -1 s, hit the wall\n", false, 0, 0, ""},
        {"run: seed 2 lived 4 s, \n", false, 0, 0, ""},
        {"  run: seed 2 lived 4 s, hit the wall\n", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const auto r = ParseRunOutput(c.output);
        ASSERT_EQ(r.has_value(), c.found) << c.output;
        if (!r) continue;
        EXPECT_EQ(r->seed, c.seed);
        EXPECT_NEAR(r->lived, c.lived, 1e-4f);
        EXPECT_EQ(r->cause, c.cause);
    }
}

TEST(SurvivalSummary, CountsRunsStrictlyPastTenSecondsAndTakesTheMedian) {
    auto runs = [](std::vector<float> lived) {
        std::vector<RunResult> out;
        for (float s : lived) out.push_back({out.size() + 1, s, "x"});
        return out;
    };
    SurvivalSummary s = Summarise(runs({3, 10, 10.01f, 50, 300}));
    EXPECT_DOUBLE_EQ(s.percentPastFairStart, 60.0) << "exactly 10 s is not past 10 s";
    EXPECT_NEAR(s.medianSeconds, 10.01, 1e-4);
    s = Summarise(runs({40, 2, 60, 100}));
    EXPECT_NEAR(s.medianSeconds, 50.0, 1e-6) << "even count: the mean of the middle two, whatever the order";
    EXPECT_EQ(SummaryLine(s), "survival: 75% of runs past 10 s, median 50.0 s");
    EXPECT_EQ(SummaryLine(Summarise({})), "survival: 0% of runs past 10 s, median 0.0 s");
}

TEST(SurvivalOptions, AskForHeadlessRunsOfTheReferencePlayer) {
    std::string error;
    auto o = ParseOptions({"--survival", "20"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->survival, 20);
    EXPECT_FLOAT_EQ(o->seconds, 300.0f) << "runs are capped at 300 s unless --seconds says otherwise";
    o = ParseOptions({"--seconds", "30", "--survival", "2"}, error);
    ASSERT_TRUE(o);
    EXPECT_FLOAT_EQ(o->seconds, 30.0f);
    o = ParseOptions({"--player", "food"}, error);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->foodPlayer);
    EXPECT_TRUE(o->headless) << "only a headless run has no person to steer";
    o = ParseOptions({"--headless"}, error);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->foodPlayer) << "the autopilot stays the default";

    const std::vector<std::vector<std::string>> bad = {{"--survival", "0"},    {"--survival", "10001"},
                                                       {"--survival", "many"}, {"--survival"},
                                                       {"--player", "bot"},    {"--player"}};
    for (const auto& args : bad) {
        error.clear();
        EXPECT_FALSE(ParseOptions(args, error)) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

// Plays a tiny table with the game's own binary: every seed once, in order, and the summary last.
TEST(SurvivalTable, PlaysEachSeedInAChildAndEndsWithTheSummary) {
    const std::string cmd = std::string(COIL_BINARY) + " --headless --survival 3 --seconds 4 --snakes 6 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        const size_t nl = out.find('\n', at);
        lines.push_back(out.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        at = nl == std::string::npos ? out.size() : nl + 1;
    }
    ASSERT_EQ(lines.size(), 5u) << out;
    for (int seed = 1; seed <= 3; ++seed) {
        const std::string& row = lines[static_cast<size_t>(seed)];
        EXPECT_EQ(std::stoi(row), seed) << row;
        EXPECT_EQ(row.find("failed"), std::string::npos) << row;
        const float lived = std::stof(row.substr(7));
        EXPECT_GT(lived, 0.0f) << row;
        EXPECT_LE(lived, 4.0f) << row;
    }
    EXPECT_EQ(lines[4].rfind("survival: ", 0), 0u) << lines[4];
    EXPECT_NE(lines[4].find("% of runs past 10 s, median "), std::string::npos) << lines[4];
}

}  // namespace
}  // namespace coil
