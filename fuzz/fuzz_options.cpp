// libFuzzer target: any bytes, split at NUL bytes into arguments, as the command line. Parsing
// never throws or crashes; a refusal is one non-empty line (it goes to a terminal, or the
// browser's console from the page's address); what parses lies inside every flag's range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\0')
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    if (size == 0) args.clear();

    std::string error;
    const auto options = coil::ParseOptions(args, error);
    if (!options) {
        if (error.empty()) __builtin_trap();
        for (const char c : error)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();
        return 0;
    }
    if (!error.empty()) __builtin_trap();
    const coil::Options& o = *options;
    const auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    if (!within(o.seconds, 0.0f, 1e7f) || !within(o.after, 0.0f, 3600.0f)) __builtin_trap();
    if (o.killPlayerAt != -1.0f && !within(o.killPlayerAt, 0.0f, 1e7f)) __builtin_trap();
    if (o.width < 64 || o.width > 8192 || o.height < 64 || o.height > 8192) __builtin_trap();
    if (o.workers < 0 || o.workers > 256 || o.benchFrames < 0) __builtin_trap();
    if ((o.snakes && *o.snakes < 0) || (o.food && *o.food < 0)) __builtin_trap();
    if ((o.soak || o.tutorial || o.sightPlayer || o.survival > 0) && !o.headless) __builtin_trap();
    if (o.format != "table" && o.format != "csv" && o.format != "json") __builtin_trap();
    return 0;
}
