/*
 * Plays seeds 1 to N, each in a child process, and turns what the children print into one report.
 * RunSurvival starts a pool of threads; each takes the next free seed, has PlayOne spawn, read and
 * reap a child, and stores the result in that run's slot. PlayOne hands the output to
 * ParseRunOutput, and turns a child that goes wrong into a result whose cause starts with
 * "failed". After the threads are joined, Summarise works out the figures and FormatReport lays
 * them out. The done count and the results are written under one mutex.
 */
#include "app/Survival.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

extern char** environ;

namespace coil {

namespace {

// A child prints a few lines; more than this is a fault, not a report.
constexpr size_t kMaxChildOutput = 1 << 20;
// Game time runs far faster than real time headless; this only catches a hung child.
constexpr double kMinChildWallSeconds = 120.0;

std::string Formatted(const char* format, double a, double b = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// Trailing newlines go first, so "a\nb\n" gives "b"; text of newlines alone gives an empty string.
std::string LastLine(std::string_view text) {
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const size_t nl = text.rfind('\n');
    return std::string(nl == std::string_view::npos ? text : text.substr(nl + 1));
}

// Starts the child with its stdout on a pipe, reads it to the end or the deadline, and reaps it.
RunResult PlayOne(const std::string& exe, const std::vector<std::string>& args, unsigned long long seed,
                  double wallSeconds) {
    RunResult r;
    r.seed = seed;
    int fds[2];
    // Close-on-exec matters because other threads spawn children at the same time: one that
    // inherited this write end would hold off the end of file here. The dup2 copies below lose the
    // flag, so the child keeps its stdout and stderr.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.cause = std::string("failed: pipe: ") + std::strerror(errno);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);  // its log, for a failure's reason
    std::vector<char*> argv;
    // The pointers borrow from exe and args, which must stay unchanged until the spawn returns.
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end has to go before reading, or read would never report the end of
    // the output.
    close(fds[1]);
    // posix_spawn returns its error number instead of setting errno, so strerror takes that value.
    if (spawned != 0) {
        close(fds[0]);
        r.cause = std::string("failed: cannot start ") + exe + ": " + std::strerror(spawned);
        return r;
    }

    std::string out;
    bool timedOut = false, tooLong = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waits at most a second at a time. A timeout or a failed poll only leads back to the
        // deadline check above.
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Tested before the append, so the kept output never exceeds the limit.
        if (out.size() + static_cast<size_t>(n) > kMaxChildOutput) {
            tooLong = true;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    // The kill must come before waitpid, which would otherwise block on a child that is still
    // running.
    if (timedOut || tooLong) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // These two are told before the exit status is looked at, since the SIGKILL sent above would
    // otherwise be reported as the cause.
    if (timedOut) {
        r.cause = "failed: no answer within " + std::to_string(static_cast<long long>(wallSeconds)) + " s";
        return r;
    }
    if (tooLong) {
        r.cause = "failed: more than 1 MiB of output";
        return r;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        r.cause = WIFSIGNALED(status) ? "failed: killed by signal " + std::to_string(WTERMSIG(status))
                                      : "failed: exit code " + std::to_string(WEXITSTATUS(status));
        // The child's stderr shares the pipe, so its last line is often the reason it gave for
        // stopping.
        const std::string last = LastLine(out);
        if (!last.empty()) r.cause += " (" + last + ")";
        return r;
    }
    if (auto parsed = ParseRunOutput(out)) {
        parsed->seed = seed;
        return *parsed;
    }
    r.cause = "failed: no run line in its output";
    return r;
}

}  // namespace

// Walks the output line by line and skips lines that do not parse. Each good line replaces the one
// before, so the last wins.
std::optional<RunResult> ParseRunOutput(std::string_view output) {
    const std::string_view prefix = kRunLinePrefix;
    std::optional<RunResult> found;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        const std::string line(output.substr(start, end - start));
        start = end + 1;
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        unsigned long long seed = 0;
        double lived = 0;
        int used = 0;
        // %n is not counted in sscanf's result, so `used` still being 0 shows that the text after
        // the second number did not match. For "run: seed 7 lived 12.50 s, length 80, hit the
        // wall" it is 17, which puts `at` on "length".
        if (std::sscanf(line.c_str() + prefix.size(), "%llu lived %lf s, %n", &seed, &lived, &used) != 2 ||
            used == 0)
            continue;
        // Written as a negation so that NaN, which %lf accepts, is refused too.
        if (!(lived >= 0 && lived < 1e9)) continue;
        RunResult r;
        r.seed = seed;
        r.lived = static_cast<float>(lived);
        size_t at = prefix.size() + static_cast<size_t>(used);
        int length = 0, more = 0;
        // The length is optional: without it, r.length stays -1 and the cause starts right after
        // the time.
        if (std::sscanf(line.c_str() + at, "length %d, %n", &length, &more) == 1 && more > 0 && length >= 0) {
            r.length = length;
            at += static_cast<size_t>(more);
        }
        r.cause = line.substr(at);
        if (r.cause.empty()) continue;
        found = std::move(r);
    }
    return found;
}

// Failed runs count as well, with 0 s and length -1, so they pull the figures down. No runs gives
// all zeros and avoids a division by zero.
SurvivalSummary Summarise(const std::vector<RunResult>& runs, bool sight) {
    SurvivalSummary s;
    s.sight = sight;
    if (runs.empty()) return s;
    const float fair = sight ? kSightFairStartSeconds : kFairStartSeconds;
    std::vector<float> lived;
    size_t past = 0, reached = 0;
    for (const RunResult& r : runs) {
        lived.push_back(r.lived);
        if (r.lived > fair) ++past;
        if (r.length >= kSightGoalLength) ++reached;
    }
    std::sort(lived.begin(), lived.end());
    const size_t n = lived.size();
    // An even count averages the middle two: 4, 8, 12, 30 gives 10, while 4, 8, 12 gives 8.
    s.medianSeconds =
        n % 2 == 1 ? lived[n / 2] : 0.5 * (static_cast<double>(lived[n / 2 - 1]) + lived[n / 2]);
    s.percentPastFairStart = 100.0 * static_cast<double>(past) / static_cast<double>(n);
    s.percentReachedGoal = 100.0 * static_cast<double>(reached) / static_cast<double>(n);
    return s;
}

// The 10, 20 and 500 are written into the text, so they must be changed together with the
// constants that Summarise uses.
std::string SummaryLine(const SurvivalSummary& s) {
    if (!s.sight)
        return Formatted("survival: %.0f%% of runs past 10 s, median %.1f s", s.percentPastFairStart,
                         s.medianSeconds);
    return Formatted("survival: %.0f%% of runs past 20 s, median %.1f s", s.percentPastFairStart,
                     s.medianSeconds) +
           Formatted(", %.0f%% reached 500", s.percentReachedGoal);
}

std::string FormatReport(const std::vector<RunResult>& runs, const SurvivalSummary& summary,
                         const std::string& format) {
    std::ostringstream out;
    if (format == "json") {
        nlohmann::ordered_json j;
        j["player"] = summary.sight ? "sight" : "food";
        j["runs"] = nlohmann::ordered_json::array();
        // Rounding as a double keeps float noise out of the document: 12.35f would otherwise print
        // as 12.350000381.
        for (const RunResult& r : runs)
            j["runs"].push_back({{"seed", r.seed},
                                 {"seconds", std::round(static_cast<double>(r.lived) * 100.0) / 100.0},
                                 {"length", r.length},
                                 {"cause", r.cause}});
        j["summary"] = {{"percentPast", summary.percentPastFairStart},
                        {"pastSeconds", summary.sight ? kSightFairStartSeconds : kFairStartSeconds},
                        {"medianSeconds", summary.medianSeconds},
                        {"percentReached500", summary.percentReachedGoal},
                        {"line", SummaryLine(summary)}};
        // A cause comes from a child's output: never let a stray byte break the document.
        out << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    } else if (format == "csv") {
        out << "seed,seconds,length,cause\n";
        for (const RunResult& r : runs) {
            std::string cause = r.cause;
            // Every cause is quoted, with inner quotes doubled and line breaks turned into spaces,
            // so commas are harmless and each run stays on one line.
            std::string quoted = "\"";
            for (char c : cause) {
                if (c == '"') quoted += '"';
                quoted += (c == '\n' || c == '\r') ? ' ' : c;
            }
            quoted += '"';
            out << r.seed << ',' << Formatted("%.2f", static_cast<double>(r.lived)) << ',' << r.length << ','
                << quoted << '\n';
        }
    } else {
        out << "  seed   seconds  length  cause\n";
        for (const RunResult& r : runs) {
            // Only the number columns go through the fixed buffer; the cause can be of any length
            // and is streamed after it.
            char row[64];
            std::snprintf(row, sizeof row, "%6llu %9.2f  %6d  ", r.seed, static_cast<double>(r.lived),
                          r.length);
            out << row << r.cause << '\n';
        }
        out << SummaryLine(summary) << '\n';
    }
    return out.str();
}

// If the affinity call fails, hardware_concurrency is used, and since that may return 0 the result
// is held to at least 1. More threads than runs would be idle: 16 cores and 5 runs give 5.
int SurvivalPoolSize(int workers, int runs) {
    int cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    const int pool = workers > 0 ? workers : std::max(1, cores);
    return std::max(1, std::min(runs, pool));
}

int RunSurvival(const Options& o, const std::string& executable) {
    // Each child gets one worker, because the pool here already spreads the runs over the cores.
    std::vector<std::string> common = {"--headless", "--until-death",
                                       "--player",   o.sightPlayer ? "sight" : "food",
                                       "--workers",  "1",
                                       "--seconds",  Formatted("%.3f", static_cast<double>(o.seconds))};
    if (!o.dataFile.empty()) common.insert(common.end(), {"--data", o.dataFile});
    if (o.snakes) common.insert(common.end(), {"--snakes", std::to_string(*o.snakes)});
    if (o.food) common.insert(common.end(), {"--food", std::to_string(*o.food)});

    const int runs = o.survival;
    const int inFlight = SurvivalPoolSize(o.workers, runs);
    // Four times the game time, but at least 120 s: a cap of 20 s allows 120, a cap of 300 s
    // allows 1200.
    const double wallSeconds = std::max(kMinChildWallSeconds, static_cast<double>(o.seconds) * 4.0);
    // Sized up front, with slot i for seed i + 1, so the report is in seed order whichever child
    // ends first.
    std::vector<RunResult> results(static_cast<size_t>(runs));
    std::atomic<int> next{0};
    std::mutex printing;
    int done = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < inFlight; ++t) {
        threads.emplace_back([&] {
            // The atomic increment hands out each index once; a thread ends when its index reaches
            // `runs`.
            for (int i = next++; i < runs; i = next++) {
                const unsigned long long seed = static_cast<unsigned long long>(i) + 1;
                std::vector<std::string> args = common;
                args.insert(args.end(), {"--seed", std::to_string(seed)});
                RunResult r = PlayOne(executable, args, seed, wallSeconds);
                // Taken only after PlayOne returns, so the children run in parallel. The line is
                // printed before r is moved from, since it reads r.cause.
                const std::lock_guard<std::mutex> lock(printing);
                std::fprintf(stderr, "[%d/%d] seed %llu lived %.2f s, length %d, %s\n", ++done, runs, r.seed,
                             static_cast<double>(r.lived), r.length, r.cause.c_str());
                results[static_cast<size_t>(i)] = std::move(r);
            }
        });
    }
    for (std::thread& t : threads) t.join();

    int failed = 0;
    // Recognises failures by the prefix PlayOne writes, so the two must keep the same word.
    for (const RunResult& r : results)
        if (r.cause.rfind("failed", 0) == 0) ++failed;
    const SurvivalSummary summary = Summarise(results, o.sightPlayer);
    std::fputs(FormatReport(results, summary, o.format).c_str(), stdout);
    // The table already ends with this line; for csv and json it goes to stderr, leaving stdout to
    // the document alone.
    if (o.format != "table") std::fprintf(stderr, "%s\n", SummaryLine(summary).c_str());
    if (failed > 0) std::fprintf(stderr, "coil: %d of %d survival runs failed\n", failed, runs);
    std::fflush(stdout);
    return failed > 0 ? 1 : 0;
}

}  // namespace coil
