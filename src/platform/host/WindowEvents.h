#pragma once
// What the window saw since the last poll, in terms the game understands: no SDL types here,
// so input code can be fed the same struct by a test or another back end.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/input/PointerPhase.h"

namespace coil {

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    glm::vec2 position{0, 0};  // drawable pixels from the bottom-left corner
    int64_t id = 0;            // finger id for touches, 0 for the mouse
    bool isTouch = false;
};

// A key or pad button by its control path ("<Keyboard>/KeyA", "<Gamepad>/start", see
// platform/input/KeyNames.h), as the back end saw it; what it does is the bindings' business.
struct ControlEvent {
    std::string path;
    bool down = true;
    bool repeat = false;  // a held key's repeat
    bool operator==(const ControlEvent&) const = default;
};

// Menu moves that no binding changes (Tab, Shift-Tab, the D-pad), and those the host's
// bindings give (steering keys while in menus, Confirm, the pad's Start as Pause).
enum class MenuKey : uint8_t { Up, Down, Left, Right, Next, Previous, Confirm, Pause };

struct WindowEvents {
    std::vector<PointerEvent> pointers;  // in arrival order
    std::vector<ControlEvent> controls;  // keys and pad buttons, in arrival order
    glm::vec2 keyAxes{0, 0};             // steering keys: x right, y up; each in [-1, 1] (by the bindings)
    glm::vec2 stickAxes{0, 0};           // first gamepad's left stick, x right, y up, dead zone applied
    std::vector<MenuKey> menuKeys;       // in arrival order
    bool backPressed = false;            // the phone's back button (Escape, a pad's B: by the bindings)
    bool fullscreenToggled = false;      // F11 on desktop
    bool frameGraphToggled = false;      // F3 on desktop: the frame-time graph
    bool focusLost = false;
    bool focusGained = false;
    bool backgrounded = false;  // the app is about to leave the screen (phones)
    bool foregrounded = false;
    bool quitRequested = false;
    bool resized = false;
    int drawableWidth = 0;  // current size in pixels, valid on every poll
    int drawableHeight = 0;

    void Clear() {
        pointers.clear();
        controls.clear();
        menuKeys.clear();
        keyAxes = stickAxes = {0, 0};
        backPressed = fullscreenToggled = frameGraphToggled = focusLost = focusGained = backgrounded =
            foregrounded = quitRequested = resized = false;
    }
};

// Stick reading with a radial dead zone: exactly 0 inside it, rescaled so the output still
// reaches 1 at full tilt and grows smoothly from the zone's edge. Length is capped at 1.
inline glm::vec2 ApplyStickDeadZone(glm::vec2 raw, float deadZone) {
    const float length = glm::length(raw);
    if (!(length > deadZone)) return {0, 0};
    const float scaled = glm::min((length - deadZone) / (1.0f - deadZone), 1.0f);
    return raw * (scaled / length);
}

}  // namespace coil
