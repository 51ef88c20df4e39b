#pragma once
// UTF-8 decoding for text shown on screen: measured by the UI model, drawn by the renderer.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace coil {

inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Decodes one UTF-8 sequence at `text[pos]`, advancing `pos`; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& pos);

}  // namespace coil
