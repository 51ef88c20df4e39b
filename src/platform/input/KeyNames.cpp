/*
 * Translates between numeric key ids, key codes, control paths and the labels shown to players,
 * all from one constant table. KeyByUsage and KeyByCode scan it; KeyOfPath strips the keyboard
 * prefix and defers to KeyByCode, and ControlLabel tries KeyOfPath before the pad controls. An
 * unknown key gives an empty optional rather than an error.
 */
#include "platform/input/KeyNames.h"

#include <array>

#include "platform/input/InputBinding.h"

namespace coil {

namespace {

// Rows may stand in any order, but ids and codes must stay unique because the lookups return the
// first match. Ids have gaps (49 is followed by 51) and ids 30 to 39 run from 1 to 9 and then 0,
// so neither a row index nor a digit follows from an id by a plain offset. The array size is
// deduced, so a new row needs no count.
constexpr std::array kKeys{
    KeyName{4, "KeyA", "A"},
    KeyName{5, "KeyB", "B"},
    KeyName{6, "KeyC", "C"},
    KeyName{7, "KeyD", "D"},
    KeyName{8, "KeyE", "E"},
    KeyName{9, "KeyF", "F"},
    KeyName{10, "KeyG", "G"},
    KeyName{11, "KeyH", "H"},
    KeyName{12, "KeyI", "I"},
    KeyName{13, "KeyJ", "J"},
    KeyName{14, "KeyK", "K"},
    KeyName{15, "KeyL", "L"},
    KeyName{16, "KeyM", "M"},
    KeyName{17, "KeyN", "N"},
    KeyName{18, "KeyO", "O"},
    KeyName{19, "KeyP", "P"},
    KeyName{20, "KeyQ", "Q"},
    KeyName{21, "KeyR", "R"},
    KeyName{22, "KeyS", "S"},
    KeyName{23, "KeyT", "T"},
    KeyName{24, "KeyU", "U"},
    KeyName{25, "KeyV", "V"},
    KeyName{26, "KeyW", "W"},
    KeyName{27, "KeyX", "X"},
    KeyName{28, "KeyY", "Y"},
    KeyName{29, "KeyZ", "Z"},
    KeyName{30, "Digit1", "1"},
    KeyName{31, "Digit2", "2"},
    KeyName{32, "Digit3", "3"},
    KeyName{33, "Digit4", "4"},
    KeyName{34, "Digit5", "5"},
    KeyName{35, "Digit6", "6"},
    KeyName{36, "Digit7", "7"},
    KeyName{37, "Digit8", "8"},
    KeyName{38, "Digit9", "9"},
    KeyName{39, "Digit0", "0"},
    KeyName{40, "Enter", "Enter"},
    KeyName{41, "Escape", "Esc"},
    KeyName{42, "Backspace", "Backspace"},
    KeyName{43, "Tab", "Tab"},
    KeyName{44, "Space", "Space"},
    KeyName{45, "Minus", "-"},
    KeyName{46, "Equal", "="},
    KeyName{47, "BracketLeft", "["},
    KeyName{48, "BracketRight", "]"},
    KeyName{49, "Backslash", "\\"},
    KeyName{51, "Semicolon", ";"},
    KeyName{52, "Quote", "'"},
    KeyName{53, "Backquote", "`"},
    KeyName{54, "Comma", ","},
    KeyName{55, "Period", "."},
    KeyName{56, "Slash", "/"},
    KeyName{73, "Insert", "Insert"},
    KeyName{74, "Home", "Home"},
    KeyName{75, "PageUp", "Page Up"},
    KeyName{76, "Delete", "Delete"},
    KeyName{77, "End", "End"},
    KeyName{78, "PageDown", "Page Down"},
    KeyName{79, "ArrowRight", "Right"},
    KeyName{80, "ArrowLeft", "Left"},
    KeyName{81, "ArrowDown", "Down"},
    KeyName{82, "ArrowUp", "Up"},
    KeyName{88, "NumpadEnter", "Pad Enter"},
    KeyName{89, "Numpad1", "Num 1"},
    KeyName{90, "Numpad2", "Num 2"},
    KeyName{91, "Numpad3", "Num 3"},
    KeyName{92, "Numpad4", "Num 4"},
    KeyName{93, "Numpad5", "Num 5"},
    KeyName{94, "Numpad6", "Num 6"},
    KeyName{95, "Numpad7", "Num 7"},
    KeyName{96, "Numpad8", "Num 8"},
    KeyName{97, "Numpad9", "Num 9"},
    KeyName{98, "Numpad0", "Num 0"},
    KeyName{224, "ControlLeft", "Ctrl"},
    KeyName{225, "ShiftLeft", "Shift"},
    KeyName{226, "AltLeft", "Alt"},
    KeyName{228, "ControlRight", "Right Ctrl"},
    KeyName{229, "ShiftRight", "Right Shift"},
    KeyName{230, "AltRight", "Right Alt"},
};

}  // namespace

std::optional<KeyName> KeyByUsage(int usage) {
    for (const KeyName& k : kKeys)
        if (k.usage == usage) return k;
    return std::nullopt;
}

// The result carries the table's own spelling: looking up "keya" gives the code "KeyA".
std::optional<KeyName> KeyByCode(std::string_view code) {
    for (const KeyName& k : kKeys)
        if (InputNamesEqual(k.code, code)) return k;
    return std::nullopt;
}

// The code is not looked up, so a path built from an unknown one is later rejected by KeyOfPath.
std::string KeyPath(std::string_view code) {
    return std::string(kKeyboardPrefix) + std::string(code);
}

std::optional<KeyName> KeyOfPath(std::string_view path) {
    // The prefix is 11 characters and at least one more must follow, so the bare prefix stops here
    // without a search.
    if (path.size() <= kKeyboardPrefix.size() ||
        !InputNamesEqual(path.substr(0, kKeyboardPrefix.size()), kKeyboardPrefix))
        return std::nullopt;
    return KeyByCode(path.substr(kKeyboardPrefix.size()));
}

std::string ControlLabel(std::string_view path) {
    if (const std::optional<KeyName> key = KeyOfPath(path)) return std::string(key->label);
    if (InputNamesEqual(path, kPadSouth)) return "Pad A";
    if (InputNamesEqual(path, kPadEast)) return "Pad B";
    if (InputNamesEqual(path, kPadStart)) return "Pad Start";
    if (InputNamesEqual(path, kPadLeftStick)) return "Left stick";
    // Also reached by a keyboard path whose key is not in the table.
    return std::string(path);
}

}  // namespace coil
