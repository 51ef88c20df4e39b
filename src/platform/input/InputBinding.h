#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace coil {

// What feeds actions: the two pointers, and keys and pad buttons by their control paths.
enum class InputDevice { Touchscreen, Mouse, Keyboard, Gamepad };

// Names and ids are looked up ignoring ASCII case, so "defaultmap" finds "DefaultMap".
bool InputNamesEqual(std::string_view a, std::string_view b);

// One binding as the asset stores it. "<Touchscreen>/position" and "<Mouse>/position" drive actions from the
// pointer feed, "<Keyboard>/..." and "<Gamepad>/..." from InputActionAsset::FeedControl; every other path is
// kept and written back but feeds nothing.
struct InputBinding {
    std::string name;
    std::string id;
    std::string path;
    std::string interactions;
    std::string processors;
    std::string groups;  // binding groups separated by ';'
    std::string action;  // name or id of an action of the same map; empty when unbound
    bool isComposite = false;
    bool isPartOfComposite = false;

    static InputBinding MaskByPath(std::string path);
    static InputBinding MaskByGroups(std::string groups);

    // Used as a mask: each non-empty one of id, path and groups must match the binding (id and path ignoring
    // case, groups by sharing at least one group). An empty mask matches every binding.
    bool Matches(const InputBinding& binding) const;

    // The pointer whose position this binding reads, if it reads one.
    std::optional<InputDevice> PointerDevice() const;
    // The key or pad whose control this binding reads, if it reads one.
    std::optional<InputDevice> ControlDevice() const;
};

}  // namespace coil
