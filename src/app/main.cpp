// Coil: the command line, then the window, the headless runner or a tool.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "app/Options.h"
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
        std::fprintf(stderr, "coil: %s\n%s", error.c_str(), Usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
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
        std::fprintf(stderr, "coil: bad game data: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "coil: %s\n", e.what());
        return 1;
    }
}
