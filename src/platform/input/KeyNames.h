#pragma once
// The keys a binding can name, one naming for every back end: the browser's key codes ("KeyA",
// "ArrowLeft") under "<Keyboard>/", each with its USB usage id (what desktop scancodes are, and
// what the settings file stores) and the label a player reads. Pad controls are "<Gamepad>/...".
#include <optional>
#include <string>
#include <string_view>

namespace coil {

inline constexpr std::string_view kKeyboardPrefix = "<Keyboard>/";
inline constexpr std::string_view kPadSouth = "<Gamepad>/buttonSouth";
inline constexpr std::string_view kPadEast = "<Gamepad>/buttonEast";
inline constexpr std::string_view kPadStart = "<Gamepad>/start";
inline constexpr std::string_view kPadLeftStick = "<Gamepad>/leftStick";

struct KeyName {
    int usage = 0;
    std::string_view code;
    std::string_view label;
};

// By usage id or by code (ignoring case); nothing for a key the table does not hold.
std::optional<KeyName> KeyByUsage(int usage);
std::optional<KeyName> KeyByCode(std::string_view code);
// "<Keyboard>/KeyA" for "KeyA".
std::string KeyPath(std::string_view code);
// The key a "<Keyboard>/..." path names, if the table holds it.
std::optional<KeyName> KeyOfPath(std::string_view path);
// What a player reads for a control path: "A", "Left", "Pad A"; the path itself when unknown.
std::string ControlLabel(std::string_view path);

}  // namespace coil
