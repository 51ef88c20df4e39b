// Coil in the browser: the page's query string becomes the command line (?seed=3&bench-frames=600
// is --seed 3 --bench-frames 600), then one game frame per animation frame.
#include <emscripten.h>
#include <emscripten/em_js.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/web/WebApp.h"

namespace {

coil::WebApp* app = nullptr;

void Tick() {
    if (app != nullptr) app->Tick(emscripten_get_now());
}

// JavaScript inside: clang-format would split its operators.
// clang-format off
EM_JS(void, coil_install_state_hook, (), {
    Module.coilState = function() {
        return JSON.parse(UTF8ToString(_coil_state_json()));
    };
    Module.coilBrief = function() {
        return JSON.parse(UTF8ToString(_coil_brief_json()));
    };
    Module.coilSaveRun = function() {
        return UTF8ToString(_coil_save_run());
    };
    Module.coilPlayRun = function(path) {
        var top = stackSave();
        var ok = _coil_play_run(allocateUTF8OnStack(path));
        stackRestore(top);
        return ok === 1;
    };
});
// clang-format on

// JavaScript inside: clang-format would split its operators.
// clang-format off
EM_JS(void, coil_show_failure, (const char* text), {
    var el = document.getElementById("status");
    if (el) {
        el.textContent = UTF8ToString(text);
        el.style.display = "block";
    }
});
// clang-format on

// Flags that belong to the desktop tools; refused with a clear message rather than ignored.
const char* const kDesktopOnly[] = {"--headless", "--soak", "--screenshot", "--kill-player-at"};

}  // namespace

// The run so far saved as a file (its path, or "" when it cannot be), and a run file played
// back: for page scripts, and for the browser test that plays runs across builds.
extern "C" EMSCRIPTEN_KEEPALIVE const char* coil_save_run() {
    static std::string path;
    path = app != nullptr ? app->SaveRun() : std::string();
    return path.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE int coil_play_run(const char* path) {
    return app != nullptr && path != nullptr && app->PlayRun(path) ? 1 : 0;
}

// The page's read-only view of the game, for its own scripts and for the browser test.
extern "C" EMSCRIPTEN_KEEPALIVE const char* coil_state_json() {
    static std::string state;
    state = app != nullptr ? app->StateJson() : std::string("{\"ready\":false}");
    return state.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* coil_brief_json() {
    static std::string brief;
    brief = app != nullptr ? app->BriefJson() : std::string("{\"ready\":false}");
    return brief.c_str();
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args)
        for (const char* flag : kDesktopOnly)
            if (a == flag) {
                const std::string why = "coil: " + a +
                                        " is for the desktop build; the page takes ?seed, ?snakes, "
                                        "?food, ?workers, ?bench-frames, ?data-dir, ?watch-speed, ?hud";
                std::fprintf(stderr, "%s\n", why.c_str());
                coil_show_failure(why.c_str());
                return 2;
            }
    std::string error;
    auto options = coil::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "coil: %s\n", error.c_str());
        coil_show_failure(("Coil: bad page address: " + error).c_str());
        return 2;
    }
    app = new coil::WebApp(*options);  // lives as long as the page
    coil_install_state_hook();
    emscripten_set_main_loop(Tick, 0, 0);
    return 0;
}
