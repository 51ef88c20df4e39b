// libFuzzer target: any bytes given as the game data either load, or fail with a ContentError
// that names where the fault is. Any other exception, a crash or a sanitizer report is a bug.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/GameData.h"
#include "nest_mutator.h"
#include "platform/content/ContentError.h"
#include "platform/core/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    coil::Engine engine;
    engine.log = [](const std::string&) {};
    try {
        const auto loaded = coil::GameData::LoadFromText(engine, text, "fuzz.json");
        // What loaded must hold what the scene needs to start.
        if (loaded->fixedDeltaTime() <= 0.0f) __builtin_trap();
    } catch (const coil::ContentError& e) {
        if (e.path().empty()) __builtin_trap();
    }
    return 0;
}
