/*
 * Compares bindings against masks and works out from a binding's path which device feeds it. Text
 * comparisons go through InputNamesEqual, so paths, ids and groups all ignore ASCII case in the
 * same way.
 */
#include "platform/input/InputBinding.h"

#include <cstddef>
#include <utility>

namespace coil {

namespace {

// Changes only A to Z, whatever the locale; other bytes, such as those of UTF-8 letters, must
// match exactly.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Calls visit on each non-empty group of a ';'-separated list until it returns true.
template <class Visit>
bool AnyGroup(std::string_view groups, Visit visit) {
    // For "Touch; Pad;" visit gets "Touch", then "Pad"; the empty rest after the last ';' is
    // skipped and ends the loop.
    while (true) {
        const std::size_t cut = groups.find(';');
        const std::string_view group = Trim(groups.substr(0, cut));
        if (!group.empty() && visit(group)) return true;
        if (cut == std::string_view::npos) return false;
        groups.remove_prefix(cut + 1);
    }
}

}  // namespace

bool InputNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// An empty path sets no condition, so such a mask matches every binding.
InputBinding InputBinding::MaskByPath(std::string path) {
    InputBinding mask;
    mask.path = std::move(path);
    return mask;
}

InputBinding InputBinding::MaskByGroups(std::string groups) {
    InputBinding mask;
    mask.groups = std::move(groups);
    return mask;
}

// All set fields must agree, but one shared group is enough: groups "Touch;Pad" match a binding in
// "pad;Keys". The mask's other fields, such as name and action, are not looked at.
bool InputBinding::Matches(const InputBinding& binding) const {
    if (!id.empty() && !InputNamesEqual(id, binding.id)) return false;
    if (!path.empty() && !InputNamesEqual(path, binding.path)) return false;
    if (!groups.empty()) {
        const bool shared = AnyGroup(groups, [&](std::string_view wanted) {
            return AnyGroup(binding.groups,
                            [&](std::string_view have) { return InputNamesEqual(wanted, have); });
        });
        if (!shared) return false;
    }
    return true;
}

std::optional<InputDevice> InputBinding::PointerDevice() const {
    // Composites and their parts never drive an action on their own, whatever their path.
    if (isComposite || isPartOfComposite) return std::nullopt;
    if (InputNamesEqual(path, "<Touchscreen>/position")) return InputDevice::Touchscreen;
    if (InputNamesEqual(path, "<Mouse>/position")) return InputDevice::Mouse;
    return std::nullopt;
}

std::optional<InputDevice> InputBinding::ControlDevice() const {
    if (isComposite || isPartOfComposite) return std::nullopt;
    const auto starts = [&](std::string_view prefix) {
        // Strictly longer than the prefix, so "<Keyboard>/" with no control after it names no
        // device.
        return path.size() > prefix.size() &&
               InputNamesEqual(std::string_view(path).substr(0, prefix.size()), prefix);
    };
    if (starts("<Keyboard>/")) return InputDevice::Keyboard;
    if (starts("<Gamepad>/")) return InputDevice::Gamepad;
    return std::nullopt;
}

}  // namespace coil
