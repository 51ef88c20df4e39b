#pragma once
// The fixed table of given names that bots draw from.
#include <array>
#include <cstddef>
#include <string_view>

namespace coil {

inline constexpr std::size_t kBotNameCount = 999;
extern const std::array<std::string_view, kBotNameCount> kBotNames;

}  // namespace coil
