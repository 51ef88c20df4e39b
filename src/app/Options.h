#pragma once
// The command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace coil {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool soak = false;
    bool tutorial = false;
    float seconds = 60.0f;
    bool secondsGiven = false;
    unsigned long long seed = 1;
    bool seedGiven = false;
    std::optional<int> snakes;  // bots wanted on the field
    std::optional<int> food;    // stock food items
    std::string dataFile;       // game data; empty = the installed assets/game.json
    std::string dataDir;        // settings folder; empty = the per-user data folder
    std::string screenshot;     // PNG to write after `after` seconds
    float after = 5.0f;
    int width = 720, height = 1280;
    bool sizeGiven = false;
    int benchFrames = 0;
    int workers = 0;               // job worker threads; 0 = all cores
    float killPlayerAt = -1.0f;    // testing aid: the player's snake dies at this game time; < 0 never
    float crashAt = -1.0f;         // testing aid: the game crashes (SIGSEGV) at this game time; < 0 never
    bool openSettings = false;     // testing aid: start with the settings screen open
    bool fullscreen = false;       // the window opens full screen
    bool foodPlayer = false;       // headless: the reference player steers instead of the autopilot
    bool sightPlayer = false;      // headless: the player that plays by what a phone's screen shows
    std::string format = "table";  // --survival's report: table, csv or json
    bool untilDeath = false;       // headless: one run, ended by the player's death or the time cap
    int survival = 0;              // headless: this many seeded runs of the reference player; 0 = off
    std::string replay;            // a recorded run to play back
    int watchSpeed = 1;            // watching a run: 1, 2 or 4 times real time to begin with
    bool frameGraph = false;       // --hud frames: the last frames' times over the game
    // Watching: the recorded frame of the watched run's start tap, as play saw it; < 0: the
    // record's first start tap. Set by the hosts, not on the command line.
    long long watchFrom = -1;
    // Set by the program, not the command line: settings kept in memory only, starting from
    // these values (playback; headless runs without --data-dir).
    bool settingsInMemory = false;
    std::vector<std::pair<std::string, int>> seededSettings;
};

// The largest seed the command line and the page's address carry exactly.
constexpr unsigned long long kMaxSeed = 9007199254740991ULL;  // 2^53 - 1
// A seed from the system's entropy (the page's crypto in the browser), in [0, kMaxSeed].
unsigned long long FreshSeed();
// Play in the window or on the page opens a new world each launch unless --seed named one.
void ChooseWorld(Options& options);

// Parses argv; on a bad flag returns nullopt and fills `error` with one line.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

}  // namespace coil
