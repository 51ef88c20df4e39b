/*
 * Turns a list of argument strings into one Options value, or into a one-line refusal.
 * ParseOptions walks the list once: it matches each option by its exact name, takes a value from
 * the following argument where one is needed, checks its range and stops at the first mistake.
 * Settings that follow from other options are worked out after the walk, so they don't depend on
 * the order typed. The random world seed is a separate step: ChooseWorld relies on the seedGiven
 * mark that parsing leaves, so it belongs after ParseOptions. Usage repeats the names, ranges and
 * defaults by hand.
 */
#include "app/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>

#include "game/GameData.h"

namespace coil {

namespace {

// A refusal quotes what was typed, and goes to a terminal (or the browser's console, from the
// page's address): control characters in it are shown escaped, so it stays one plain line.
// Rewrites the error on every way out of ParseOptions.
struct PrintableOnReturn {
    // Refers to the caller's string, so the destructor's rewrite is what the caller gets to see.
    std::string& error;
    // Builds a second string and swaps it in at the end, since an escaped byte grows from one
    // character to four. An empty error stays empty, so a successful parse passes through
    // unharmed.
    ~PrintableOnReturn() {
        std::string shown;
        for (const char c : error) {
            // Plain char may be signed: without the cast a byte from 0x80 up would compare as
            // negative and be escaped with a negative index into the digits. With it those bytes
            // pass unchanged, which keeps UTF-8 text readable.
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte != 0x7f) {
                shown += c;
            } else {
                static const char* const hex = "0123456789abcdef";
                shown += "\\x";
                // High four bits first, then the low four: an escape character, 0x1b, gives digits
                // 1 and 11, shown as \x1b.
                shown += hex[byte >> 4];
                shown += hex[byte & 15];
            }
        }
        error = std::move(shown);
    }
};

// Accepts the text only if all of it is one number within lo to hi, both ends included. On false,
// out keeps its old value, so an option's default survives a refused one.
bool ParseFloat(const std::string& s, float lo, float hi, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtod reports overflow through errno but never clears it, so a value left by an earlier
    // call would otherwise refuse a good number.
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // The end pointer catches text with no number and text with something after it, such as "5s".
    // The finite check is needed for "nan", which strtod accepts and which passes both range
    // comparisons because each is false. The range is tested on the double, before narrowing to
    // float.
    if (errno != 0 || end == s.c_str() || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
    out = static_cast<float>(v);
    return true;
}

// The whole-number twin of ParseFloat, with the same promise about out. Base 10 is fixed, so "010"
// is ten and "0x10" is refused at the x.
bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // A number too large for long long comes back clamped with errno set, so it is refused even
    // where hi is the largest value.
    if (errno != 0 || end == s.c_str() || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

unsigned long long FreshSeed() {
    std::random_device entropy;
    const unsigned long long high = entropy(), low = entropy();
    // The mask works as a range limit only because kMaxSeed is all one bits (2^53 - 1). It keeps
    // the 32 bits of low and the lowest 21 bits of high, each seed being equally likely if the
    // draws are even.
    return ((high << 32) ^ low) & kMaxSeed;
}

// Doesn't set seedGiven, so a second call would pick another seed. Without any call the seed stays
// at its default of 1, which keeps such runs repeatable.
void ChooseWorld(Options& o) {
    if (!o.seedGiven) o.seed = FreshSeed();
}

std::string Usage() {
    // The limits and defaults in this text are typed out, not taken from the constants, so a
    // change to a range in ParseOptions, GameData or Options has to be made here too.
    return "usage: coil [options]\n"
           "  (no options)           open the game window\n"
           "  --headless             run the game without a window, steered by an autopilot; prints a "
           "summary\n"
           "  --seconds N            game seconds to run headless (default 60)\n"
           "  --seed S               seed of the shared random generator (window and page: a new one each\n"
           "                         launch, printed at start; headless runs and the tools: 1)\n"
           "  --snakes K             bots on the field, 0 to 1000 (default: from the game data)\n"
           "  --food N               stock food items, 0 to 10000 (default: from the game data)\n"
           "  --player KIND          headless: who steers: autopilot (default); food, the reference\n"
           "                         player that heads for the nearest food and avoids nothing; or\n"
           "                         sight, which sees only what a 390 x 844 phone screen shows, looks\n"
           "                         every 0.25 s, heads for the nearest food in view and turns away\n"
           "                         from a body or wall close ahead\n"
           "  --until-death          headless: one run, ended by the player's death (or --seconds,\n"
           "                         default 300); prints how long it lived, its length and what ended it\n"
           "  --survival N           headless: N runs of a reference player (--player food by default,\n"
           "                         or sight) on seeds 1..N, in parallel over the cores the process may\n"
           "                         use, each capped at --seconds (default 300)\n"
           "  --format F             --survival's report: table (default), csv or json\n"
           "  --tutorial             headless: play the tutorial from a fresh data folder\n"
           "  --soak                 headless: play match after match, checking every fixed step\n"
           "  --replay FILE          watch a recorded run (from the data folder's replays/) from its start\n"
           "                         tap; with --headless, print the summary; exit 4 where it leaves the\n"
           "                         record; with --screenshot, the picture --after S seconds of watching\n"
           "  --watch-speed N        watching: 1, 2 or 4 times real time to begin with (default 1)\n"
           "  --data FILE            game data file (default: the installed assets/game.json)\n"
           "  --data-dir DIR         folder of the settings file (default: the per-user data folder)\n"
           "  --workers N            worker threads for the bots' search (0 = all cores); with --survival,\n"
           "                         the runs played at once\n"
           "  --screenshot OUT.png   render seeded play to a PNG and exit\n"
           "  --after S              seconds of play before the screenshot (default 5; 0: the start screen)\n"
           "  --size WxH             window or screenshot size in pixels (default 720x1280)\n"
           "  --fullscreen           open the window full screen; F11 switches, and the next\n"
           "                         start opens as F11 left it\n"
           "  --bench-frames N       run N rendered frames and print frame-time figures\n"
           "  --hud frames           draw the last frames' times and the budget over the game (window;\n"
           "                         F3 shows and hides it while playing)\n"
           "  --kill-player-at S     testing aid: the player's snake dies at S seconds of game time\n"
           "                         (window, screenshot and bench runs), e.g. to capture the end screen\n"
           "  --open-settings        testing aid: start with the settings screen open (window and "
           "screenshot)\n"
           "  --crash-at S           testing aid: the game crashes at S seconds of game time (headless and\n"
           "                         window play), to try the crash report in coil.log\n"
           "  --version              the version, and the commit it was built from\n"
           "  --help                 this text\n";
}

// Later options overwrite earlier ones, so with a repeated option the last value counts. The
// options gathered before a mistake are dropped with the nullopt.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    // Has to be a named object declared before the first return: it then lives to the end of the
    // function and cleans the message on each path out. An unnamed temporary would be destroyed on
    // this very line.
    const PrintableOnReturn printable{error};
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i onto it, so the loop's own step then passes over it.
        // The argument is taken whatever it looks like: in "--replay --headless" the second word
        // becomes the file name. The reference a still names the option afterwards, as it is bound
        // to the element and not to i.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            // An empty value would quietly act as if the option were absent.
            if (args[i + 1].empty()) {
                error = "option " + a + " needs a value, got an empty one";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--open-settings") {
            o.openSettings = true;
        } else if (a == "--soak") {
            o.soak = true;
        } else if (a == "--tutorial") {
            o.tutorial = true;
        } else if (a == "--until-death") {
            o.untilDeath = true;
        } else if (a == "--player") {
            if (!value(v)) return std::nullopt;
            if (v != "autopilot" && v != "food" && v != "sight") {
                error = "--player: expected autopilot, food or sight, got \"" + v + "\"";
                return std::nullopt;
            }
            // Both flags are written each time, so a later --player replaces an earlier one:
            // "--player food --player autopilot" leaves both false.
            o.foodPlayer = v == "food";
            o.sightPlayer = v == "sight";
        } else if (a == "--format") {
            if (!value(v)) return std::nullopt;
            if (v != "table" && v != "csv" && v != "json") {
                error = "--format: expected table, csv or json, got \"" + v + "\"";
                return std::nullopt;
            }
            o.format = v;
        } else if (a == "--survival") {
            if (!value(v)) return std::nullopt;
            // Starts at 1 because a survival count of 0 means the batch is off.
            if (!ParseInt(v, 1, 10000, n)) {
                error = "--survival: expected a number of runs from 1 to 10000, got \"" + v + "\"";
                return std::nullopt;
            }
            o.survival = static_cast<int>(n);
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            if (!ParseFloat(v, 0.0f, 1e7f, o.seconds)) {
                error = "--seconds: expected a number of seconds from 0 to 10000000, got \"" + v + "\"";
                return std::nullopt;
            }
            // Kept apart from the value, since a typed 60 looks just like the default. It stops
            // the 300-second default below from replacing a time the player asked for.
            o.secondsGiven = true;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, 0, static_cast<long long>(kMaxSeed), n)) {
                error = "--seed: expected a non-negative integer, got \"" + v + "\"";
                return std::nullopt;
            }
            o.seed = static_cast<unsigned long long>(n);
            o.seedGiven = true;
        } else if (a == "--snakes" || a == "--food" || a == "--bench-frames" || a == "--workers") {
            if (!value(v)) return std::nullopt;
            // The last arm serves --food, so an option added to the condition above needs its own
            // arm or it silently gets the food limit.
            const long long hi = a == "--bench-frames" ? 10000000
                                 : a == "--workers"    ? 256
                                 : a == "--snakes"     ? GameData::kMaxBots
                                                       : GameData::kMaxFood;
            if (!ParseInt(v, 0, hi, n)) {
                error = a + ": expected an integer from 0 to " + std::to_string(hi) + ", got \"" + v + "\"";
                return std::nullopt;
            }
            // For snakes and food a typed 0 differs from no option at all, because these two are
            // optionals.
            if (a == "--snakes") o.snakes = static_cast<int>(n);
            if (a == "--food") o.food = static_cast<int>(n);
            if (a == "--bench-frames") o.benchFrames = static_cast<int>(n);
            if (a == "--workers") o.workers = static_cast<int>(n);
        } else if (a == "--data") {
            if (!value(o.dataFile)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replay)) return std::nullopt;
        } else if (a == "--watch-speed") {
            if (!value(v)) return std::nullopt;
            if (v != "1" && v != "2" && v != "4") {
                error = "--watch-speed: expected 1, 2 or 4, got \"" + v + "\"";
                return std::nullopt;
            }
            // Right only because the check above leaves a single digit: '4' - '0' is 4.
            o.watchSpeed = v[0] - '0';
        } else if (a == "--hud") {
            if (!value(v)) return std::nullopt;
            if (v != "frames") {
                error = "--hud: expected frames, got \"" + v + "\"";
                return std::nullopt;
            }
            o.frameGraph = true;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--after") {
            if (!value(v)) return std::nullopt;
            if (!ParseFloat(v, 0.0f, 3600.0f, o.after)) {
                error = "--after: expected seconds from 0 to 3600, got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--kill-player-at") {
            if (!value(v)) return std::nullopt;
            // The lower limit of 0 keeps negative values, which mean never, for the default alone;
            // --crash-at does the same.
            if (!ParseFloat(v, 0.0f, 1e7f, o.killPlayerAt)) {
                error = "--kill-player-at: expected seconds from 0 to 10000000, got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--crash-at") {
            if (!value(v)) return std::nullopt;
            if (!ParseFloat(v, 0.0f, 1e7f, o.crashAt)) {
                error = "--crash-at: expected seconds from 0 to 10000000, got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            // Splits at the first x: "720x1280" has it at 3, giving "720" and "1280". A missing
            // side is empty and a second x stays in the height, and ParseInt refuses both.
            const auto x = v.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), 64, 8192, w) ||
                !ParseInt(v.substr(x + 1), 64, 8192, h)) {
                error = "--size: expected WIDTHxHEIGHT with each from 64 to 8192, got \"" + v + "\"";
                return std::nullopt;
            }
            // Stored only once both sides have passed, so width and height change together.
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
            o.sizeGiven = true;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    // A mode that exists only without a window switches headless on by itself. Choosing the
    // autopilot player does not, since it leaves both player flags false.
    if (o.soak || o.tutorial || o.untilDeath || o.survival > 0 || o.foodPlayer || o.sightPlayer)
        o.headless = true;
    // One run alone lasts as long as the same seed's run in a survival batch.
    if ((o.survival > 0 || o.untilDeath) && !o.secondsGiven) o.seconds = 300.0f;
    return o;
}

}  // namespace coil
