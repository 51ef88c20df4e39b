#pragma once
// coil --headless --survival N: how long a reference player lives over seeds 1..N. Each run
// is a child process of the game itself, started with --until-death, so runs share nothing and a
// crash ends only its own run; as many run at once as the process has cores in its CPU affinity
// mask.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Options.h"

namespace coil {

// The line a --until-death run prints last: "run: seed S lived T s, length L, CAUSE".
inline constexpr const char* kRunLinePrefix = "run: seed ";
// Runs of the food player shorter than this count as an unfair start.
inline constexpr float kFairStartSeconds = 10.0f;
// The player by sight is held to more: past this, and this length reached.
inline constexpr float kSightFairStartSeconds = 20.0f;
inline constexpr int kSightGoalLength = 500;

struct RunResult {
    unsigned long long seed = 0;
    float lived = 0;    // seconds of game time
    std::string cause;  // "hit the wall", "ran into Dax", "alive at the cap", or why the run failed
    int length = -1;    // the longest the snake grew; -1 when the line did not say
};

// The run line among a child's output, if there is one.
std::optional<RunResult> ParseRunOutput(std::string_view output);

struct SurvivalSummary {
    double percentPastFairStart = 0;  // of all runs, past the player's fair start
    double medianSeconds = 0;
    double percentReachedGoal = 0;  // of all runs, reaching kSightGoalLength
    bool sight = false;             // the player by sight's figures
};
SurvivalSummary Summarise(const std::vector<RunResult>& runs, bool sight = false);
// "survival: P% of runs past 10 s, median M s", or for the player by sight
// "survival: P% of runs past 20 s, median M s, Q% reached 500"
std::string SummaryLine(const SurvivalSummary& summary);

// The report in one of --format's forms: "table" (the summary line last), "csv" or "json".
std::string FormatReport(const std::vector<RunResult>& runs, const SurvivalSummary& summary,
                         const std::string& format);

// How many children run at once: --workers when given, else the cores the affinity mask allows.
int SurvivalPoolSize(int workers, int runs);

// Plays options.survival runs with `executable`: each run's line on stderr as it ends, with a
// count, and the report on stdout.
int RunSurvival(const Options& options, const std::string& executable = "/proc/self/exe");

}  // namespace coil
