#pragma once
// Reading JSON text that comes from outside the game (game data, settings, input assets).
// The nesting depth is counted while the text is read, before any tree is built, so a file
// nested thousands of levels deep is refused instead of overflowing the stack later on.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace coil {

// Deeper than any file the game writes or ships (the game data nests 15 levels).
constexpr int kMaxJsonDepth = 32;
// Keys are names of fields, templates and settings; the longest shipped is 20 bytes.
constexpr std::size_t kMaxJsonKeyBytes = 256;

// Parses `text` into `out`. On failure returns false and sets `problem` to one line that says
// where (a line and column, or the path of the first value nested too deep) and never quotes
// a value of the text.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& problem,
                   int maxDepth = kMaxJsonDepth);

}  // namespace coil
