// Coil: the command line, then the window, the headless runner or a tool.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/Headless.h"
#include "app/Options.h"
#include "app/Session.h"
#include "app/Version.h"
#include "platform/content/AssetFolder.h"
#include "platform/content/ContentError.h"
#include "platform/log/CrashReport.h"
#include "platform/log/Log.h"
#include "platform/log/StopSignal.h"
#include "platform/settings/Settings.h"

#ifdef COIL_HAVE_WINDOW
#include "app/WindowApp.h"
#endif

namespace {

// The log's first lines: what ran, and when.
std::string LogHeader(int argc, char** argv) {
    char when[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc) != nullptr) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
    std::string header = "\n=== coil " + coil::VersionText() + ", " + when + "\ncommand line:";
    for (int i = 0; i < argc; ++i) header += std::string(" ") + argv[i];
    return header + "\n";
}

int Run(const coil::Options& options) {
    using namespace coil;
    // Before any window opens: without its data the game cannot start in any mode.
    const std::filesystem::path dataFile =
        options.dataFile.empty() ? Session::DefaultDataFile() : std::filesystem::path(options.dataFile);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dataFile, ec)) {
        const std::filesystem::path folder = dataFile.parent_path();
        if (std::filesystem::exists(dataFile, ec)) {
            std::fprintf(stderr, "coil: the game data %s is not a file\n", dataFile.c_str());
        } else if (options.dataFile.empty() && !std::filesystem::is_directory(folder, ec)) {
            // Without an override, every place looked in is named.
            std::string also;
            const char* env = std::getenv("COIL_ASSET_DIR");
            if (env == nullptr || *env == '\0')
                for (const auto& dir : AssetFolderCandidates("coil"))
                    if (dir != folder) also += ", nor " + dir.string();
            std::fprintf(
                stderr,
                "coil: the asset folder %s does not exist%s (set COIL_ASSET_DIR to where game.json is)\n",
                folder.c_str(), also.c_str());
        } else {
            std::fprintf(stderr, "coil: the game data file %s does not exist\n", dataFile.c_str());
        }
        return 2;
    }
    try {
        if (options.headless) return RunHeadless(options);
#ifdef COIL_HAVE_WINDOW
        return RunWindow(options);
#else
        std::fprintf(stderr, "coil: this build has no window; run with --headless\n");
        return 3;
#endif
    } catch (const ContentError& e) {
        // Faults of the whole file name the file; faults inside it name their JSON path.
        if (e.path() == dataFile.string())
            std::fprintf(stderr, "coil: bad game data: %s\n", e.what());
        else
            std::fprintf(stderr, "coil: bad game data in %s: %s\n", dataFile.c_str(), e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "coil: %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace coil;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseOptions(args, error);
    if (options && options->help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (options && options->version) {
        std::printf("coil %s\n", VersionText().c_str());
        return 0;
    }
    // Everything from here also goes to the data folder's log: a game started from a menu has
    // no terminal.
    const std::filesystem::path dataDir = options && !options->dataDir.empty()
                                              ? std::filesystem::path(options->dataDir)
                                              : Settings::DefaultDataDir();
    LogFile log;
    std::string why;
    // A headless run without --data-dir keeps out of the player's folder, its log included:
    // it has a terminal.
    const bool ownFolder = !(options && options->headless && options->dataDir.empty());
    if (ownFolder) log.Start(dataDir / "coil.log", LogHeader(argc, argv), why);
    crash::Install(log.fd(), log.terminalErr(), log.path().string());
    stop::Install();
    if (!why.empty()) std::fprintf(stderr, "coil: %s\n", why.c_str());
    if (!options) {
        std::fprintf(stderr, "coil: %s (coil --help lists the options)\n", error.c_str());
        return 2;
    }
    const int code = Run(*options);
    if (stop::Requested() != 0) {
        std::fprintf(stderr, "coil: stopped by %s\n", strsignal(stop::Requested()));
        return stop::ExitCode();
    }
    return code;
}
