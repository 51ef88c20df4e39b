#pragma once
// Routes a frame's player input to the UI: taps to buttons, a finger going down in the lower
// part of the screen to the floating joystick, and keys or a pad's stick to the joystick's
// axes while no finger holds it. Pointer positions are pixels from the bottom-left.
#include <optional>

#include "platform/core/Engine.h"

namespace coil {

class Button;

class PointerRouter {
public:
    explicit PointerRouter(Engine& engine) : engine_(engine) {}

    void PointerDown(Vec2 position, bool touch);
    void PointerMove(Vec2 position, bool touch);
    void PointerUp(Vec2 position, bool touch);
    // Each axis -1, 0 or 1 from the arrow keys / WASD; exactly 0 when no key is held.
    void SetKeyAxes(Vec2 axes) { keyAxes_ = axes; }
    // A pad's left stick after its dead zone; exactly 0 at rest.
    void SetPadAxes(Vec2 axes) { padAxes_ = axes; }
    // Once per frame, before the game's update: feeds the joystick from keys or pad.
    void Apply();
    // Lets go of everything (focus lost, pause).
    void Cancel();

    // Share of the screen height, from the bottom, in which a finger starts the joystick.
    float joystickZone = 0.6f;
    // Mirror the joystick's resting place to the left half (left-handed play).
    bool leftHanded = false;

private:
    Engine& engine_;
    Ref<Button> pressed_;  // the button a finger went down on: tapped when it comes up on it
    bool steering_ = false;
    Vec2 keyAxes_{0.0f};
    Vec2 padAxes_{0.0f};
};

}  // namespace coil
