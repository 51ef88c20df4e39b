#pragma once
// coil --headless --survival N: how long the reference player lives over seeds 1..N. Each run
// is a child process of the game itself (the game keeps per-match state in statics), started
// with --until-death; as many run at once as there are cores.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Options.h"

namespace coil {

// The line a --until-death run prints last: "run: seed S lived T s, CAUSE".
inline constexpr const char* kRunLinePrefix = "run: seed ";
// Runs shorter than this count as an unfair start.
inline constexpr float kFairStartSeconds = 10.0f;

struct RunResult {
    unsigned long long seed = 0;
    float lived = 0;    // seconds of game time
    std::string cause;  // "hit the wall", "ran into Dax", "alive at the cap", or why the run failed
};

// The run line among a child's output, if there is one.
std::optional<RunResult> ParseRunOutput(std::string_view output);

struct SurvivalSummary {
    double percentPastFairStart = 0;  // of all runs
    double medianSeconds = 0;
};
SurvivalSummary Summarise(const std::vector<RunResult>& runs);
// "survival: P% of runs past 10 s, median M s"
std::string SummaryLine(const SurvivalSummary& summary);

// Plays options.survival runs with `executable` and prints the table and the summary line.
int RunSurvival(const Options& options, const std::string& executable = "/proc/self/exe");

}  // namespace coil
