// Coil: the command line, then the window, the headless runner or a tool.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/Headless.h"
#include "app/Options.h"
#include "app/Session.h"
#include "platform/content/ContentError.h"

#ifdef COIL_HAVE_WINDOW
#include "app/WindowApp.h"
#endif

int main(int argc, char** argv) {
    using namespace coil;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "coil: %s (coil --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    // Before any window opens: without its data the game cannot start in any mode.
    const std::filesystem::path dataFile =
        options->dataFile.empty() ? Session::DefaultDataFile() : std::filesystem::path(options->dataFile);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dataFile, ec)) {
        const std::filesystem::path folder = dataFile.parent_path();
        if (std::filesystem::exists(dataFile, ec))
            std::fprintf(stderr, "coil: the game data %s is not a file\n", dataFile.c_str());
        else if (options->dataFile.empty() && !std::filesystem::is_directory(folder, ec))
            std::fprintf(
                stderr,
                "coil: the asset folder %s does not exist (set COIL_ASSET_DIR to where game.json is)\n",
                folder.c_str());
        else
            std::fprintf(stderr, "coil: the game data file %s does not exist\n", dataFile.c_str());
        return 2;
    }
    try {
        if (options->headless) return RunHeadless(*options);
#ifdef COIL_HAVE_WINDOW
        return RunWindow(*options);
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
