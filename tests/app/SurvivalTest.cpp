// The survival table: reading a run's line, the summary's figures, the flags that ask for it,
// and one small table played by the game itself.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>

#include <array>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Survival.h"

namespace coil {
namespace {

// Checks the survival table from its smallest part up to the whole. A run's output line is parsed
// into a result, results are summarised into percentages and a median, and the options decide
// which player is used and how long a run may last. The last two tests start the real binary and
// read what it prints, so they depend on the line format and the summary wording pinned down by
// the earlier ones.
TEST(SurvivalRunLine, IsFoundAmongTheRunsOtherOutput) {
    struct Case {
        const char* output;
        bool found;
        unsigned long long seed;
        float lived;
        const char* cause;
        // Stays at -1 for a line that names no length, which is also what the parser must give
        // back.
        int length = -1;
    };
    // The second case shows that a length must be non-negative to count as one: "length -3" is
    // left in the cause and the length stays -1. The refused lines have a seed that is no number,
    // a negative time, an empty cause, or spaces before "run:".
    const Case cases[] = {
        {"run: seed 9 lived 61.5 s, length 512, ran into Dax\n", true, 9, 61.5f, "ran into Dax", 512},
        {"run: seed 9 lived 61.5 s, length -3, hit the wall\n", true, 9, 61.5f, "length -3, hit the wall"},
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
        EXPECT_EQ(r->length, c.length) << c.output;
    }
}

TEST(SurvivalSummary, CountsRunsStrictlyPastTenSecondsAndTakesTheMedian) {
    // Numbers the runs from 1 in the order given, since the size is read before the new entry goes
    // in. The cause plays no part in the figures.
    auto runs = [](std::vector<float> lived) {
        std::vector<RunResult> out;
        for (float s : lived) out.push_back({out.size() + 1, s, "x"});
        return out;
    };
    // Three of the five, 10.01, 50 and 300, are past 10 s, which gives 60%; the middle one in
    // order is 10.01.
    SurvivalSummary s = Summarise(runs({3, 10, 10.01f, 50, 300}));
    EXPECT_DOUBLE_EQ(s.percentPastFairStart, 60.0) << "exactly 10 s is not past 10 s";
    EXPECT_NEAR(s.medianSeconds, 10.01, 1e-4);
    // Sorted these are 2, 40, 60 and 100, so the median is (40 + 60) / 2 = 50, and three of four
    // past 10 s make the 75% below.
    s = Summarise(runs({40, 2, 60, 100}));
    EXPECT_NEAR(s.medianSeconds, 50.0, 1e-6) << "even count: the mean of the middle two, whatever the order";
    EXPECT_EQ(SummaryLine(s), "survival: 75% of runs past 10 s, median 50.0 s");
    // With no runs the figures must come out as zero and not as a division by zero.
    EXPECT_EQ(SummaryLine(Summarise({})), "survival: 0% of runs past 10 s, median 0.0 s");
}

TEST(SurvivalSummary, HoldsThePlayerBySightToTwentySecondsAndLength500) {
    // The median lies between 20.0 and 20.01, at 20.005, and prints as 20.0. The last run has no
    // known length and must count as not reaching the goal.
    const std::vector<RunResult> runs = {
        {1, 20.0f, "x", 499}, {2, 20.01f, "x", 500}, {3, 90.0f, "x", 800}, {4, 5.0f, "x", -1}};
    const SurvivalSummary s = Summarise(runs, true);
    EXPECT_DOUBLE_EQ(s.percentPastFairStart, 50.0) << "exactly 20 s is not past 20 s";
    EXPECT_DOUBLE_EQ(s.percentReachedGoal, 50.0) << "500 reaches 500, 499 does not";
    EXPECT_EQ(SummaryLine(s), "survival: 50% of runs past 20 s, median 20.0 s, 50% reached 500");
    EXPECT_EQ(SummaryLine(Summarise(runs)), "survival: 75% of runs past 10 s, median 20.0 s")
        << "the food player's line stays as it was";
}

TEST(SurvivalPool, FollowsTheAffinityMaskUnlessWorkersAreGiven) {
    // The expected size is taken from the mask of this very thread, so the test also holds where
    // the process is confined to some of the machine's cores.
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const int cores = CPU_COUNT(&set);
    EXPECT_EQ(SurvivalPoolSize(0, 1000), cores);
    EXPECT_EQ(SurvivalPoolSize(0, 1), 1) << "never more children than runs";
    EXPECT_EQ(SurvivalPoolSize(3, 1000), 3);
}

TEST(SurvivalOptions, AskForHeadlessRunsOfTheReferencePlayer) {
    std::string error;
    auto o = ParseOptions({"--survival", "20"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->survival, 20);
    EXPECT_FLOAT_EQ(o->seconds, 300.0f) << "runs are capped at 300 s unless --seconds says otherwise";
    // The length is given before --survival here, so the later flag must not put its own 300 s cap
    // over it.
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
    EXPECT_FALSE(o->sightPlayer);
    EXPECT_EQ(o->format, "table");
    o = ParseOptions({"--player", "sight", "--until-death", "--format", "json"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->sightPlayer);
    EXPECT_FALSE(o->foodPlayer);
    EXPECT_EQ(o->format, "json");
    EXPECT_FLOAT_EQ(o->seconds, 300.0f) << "one run lasts as long as its run in a survival batch";

    // 0 and 10001 lie just outside the accepted counts; the entries with one word lack their
    // value.
    const std::vector<std::vector<std::string>> bad = {{"--survival", "0"},    {"--survival", "10001"},
                                                       {"--survival", "many"}, {"--survival"},
                                                       {"--player", "bot"},    {"--player"},
                                                       {"--format", "xml"},    {"--format"}};
    for (const auto& args : bad) {
        // Emptied first, so that a message left by the case before cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(ParseOptions(args, error)) << args[0];
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

// Plays a tiny table with the game's own binary: every seed once, in order, and the summary last.
TEST(SurvivalTable, PlaysEachSeedInAChildAndEndsWithTheSummary) {
    // Error output is dropped so that the line count below covers the table alone. The 4 s cap
    // keeps the three runs short and is the upper bound for the times read back.
    const std::string cmd =
        std::string(COIL_BINARY) + " --headless --survival 3 --seconds 4 --snakes 6 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // This is the child's wait status, which is 0 only for a normal exit with code 0.
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    // Splits at line ends. A final newline adds no empty entry, and a last line without one is
    // still kept, so five lines means a header, three rows and the summary.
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
        // The seconds are read from the eighth character on, past the seed's column; stof skips
        // the blanks that pad the number.
        const float lived = std::stof(row.substr(7));
        EXPECT_GT(lived, 0.0f) << row;
        EXPECT_LE(lived, 4.0f) << row;
    }
    EXPECT_EQ(lines[4].rfind("survival: ", 0), 0u) << lines[4];
    EXPECT_NE(lines[4].find("% of runs past 10 s, median "), std::string::npos) << lines[4];
}

// Gives back what the binary printed, or nothing when it could not be started. The exit status is
// dropped, so callers notice a failed run by output that does not parse.
std::string Output(const std::string& args) {
    FILE* p = popen((std::string(COIL_BINARY) + " " + args + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return {};
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// csv and json read back with their own parsers, and each row is what --until-death plays
// alone for that seed with the same player and defaults.
TEST(SurvivalTable, CsvAndJsonParseAndEachRowIsItsSeedsLoneRun) {
    const std::string common = " --headless --seconds 25 --snakes 6 --player sight";
    // Parsing with exceptions off turns bad output into a discarded value, which the next line can
    // report as a plain failure.
    const nlohmann::json j =
        nlohmann::json::parse(Output("--survival 2 --format json" + common), nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["player"], "sight");
    ASSERT_EQ(j["runs"].size(), 2u);
    EXPECT_EQ(j["summary"]["line"].get<std::string>().rfind("survival: ", 0), 0u);

    std::istringstream csv(Output("--survival 2 --format csv" + common));
    std::string header, row;
    std::getline(csv, header);
    EXPECT_EQ(header, "seed,seconds,length,cause");
    for (const auto& run : j["runs"]) {
        ASSERT_TRUE(std::getline(csv, row));
        const unsigned long long seed = run["seed"];
        char expected[160];
        // The CSV row is rebuilt from the JSON run, so the two formats are held to the same
        // figures and the same order, with the time at two decimals and the cause in quotes.
        std::snprintf(expected, sizeof expected, "%llu,%.2f,%d,\"%s\"", seed, run["seconds"].get<double>(),
                      run["length"].get<int>(), run["cause"].get<std::string>().c_str());
        EXPECT_EQ(row, expected);
        EXPECT_GT(run["length"].get<int>(), 0);

        const auto alone = ParseRunOutput(Output("--until-death --seed " + std::to_string(seed) + common));
        ASSERT_TRUE(alone);
        // A time rounded to hundredths can be off by 0.005, so 0.006 admits the rounding and
        // little more.
        EXPECT_NEAR(alone->lived, run["seconds"].get<double>(), 0.006) << seed;
        EXPECT_EQ(alone->length, run["length"].get<int>()) << seed;
        EXPECT_EQ(alone->cause, run["cause"].get<std::string>()) << seed;
    }
    // Nothing may follow the runs in the CSV, not even a summary row.
    EXPECT_FALSE(std::getline(csv, row)) << row;
}

}  // namespace
}  // namespace coil
