#pragma once
// What the window saw since the last poll, in terms the game understands: no SDL types here,
// so input code can be fed the same struct by a test or another back end.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/input/PointerPhase.h"

namespace coil {

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    glm::vec2 position{0, 0};  // drawable pixels from the bottom-left corner
    int64_t id = 0;            // finger id for touches, 0 for the mouse
    bool isTouch = false;
};

// The keys and pad buttons that work the menus, as pressed (key repeats included).
// Back is `backPressed`; Pause is the pad's Start.
enum class MenuKey : uint8_t { Up, Down, Left, Right, Next, Previous, Confirm, Pause };

struct WindowEvents {
    std::vector<PointerEvent> pointers;  // in arrival order
    glm::vec2 keyAxes{0, 0};             // arrows / WASD: x right, y up; each in [-1, 1], 0 with no key
    glm::vec2 stickAxes{0, 0};           // first gamepad's left stick, x right, y up, dead zone applied
    std::vector<MenuKey> menuKeys;       // in arrival order
    bool backPressed = false;            // Escape, a pad's B or the phone's back button
    bool fullscreenToggled = false;      // F11 on desktop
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
        menuKeys.clear();
        keyAxes = stickAxes = {0, 0};
        backPressed = fullscreenToggled = focusLost = focusGained = backgrounded = foregrounded =
            quitRequested = resized = false;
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
