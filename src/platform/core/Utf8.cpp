/*
 * Turns UTF-8 bytes into code points one call at a time; the caller's position is the state
 * carried between calls and must be below the text's size on entry.
 */
#include "platform/core/Utf8.h"

namespace coil {

uint32_t NextCodepoint(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(pos++);
    if (lead < 0x80) return lead;
    int extra = 0;
    uint32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return kReplacementCharacter;
    }
    for (int i = 0; i < extra; ++i) {
        // The byte that breaks a sequence is not consumed: C3 41 gives U+FFFD, then 'A'.
        if (pos >= text.size() || (byte(pos) & 0xC0) != 0x80) return kReplacementCharacter;
        cp = (cp << 6) | (byte(pos++) & 0x3F);
    }
    return cp;
}

}  // namespace coil
