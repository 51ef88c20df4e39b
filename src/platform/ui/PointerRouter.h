#pragma once
// Routes a frame's player input to the UI: taps to buttons, a finger going down in the lower
// part of the screen to the floating joystick, and keys or a pad's stick to the joystick's
// axes while no finger holds it. Pointer positions are UI pixels from the bottom-left, the
// same pixels as engine.screenSize; `id` tells fingers apart (0 for the mouse).
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneLookup.h"
#include "platform/input/PointerPhase.h"
#include "platform/ui/Joystick.h"

namespace coil {

class Button;

class PointerRouter {
  public:
    explicit PointerRouter(Engine& engine) : engine_(engine) {}

    void PointerDown(Vec2 position, bool touch, int64_t id = 0);
    void PointerMove(Vec2 position, bool touch, int64_t id = 0);
    void PointerUp(Vec2 position, bool touch, int64_t id = 0);
    void Pointer(PointerPhase change, Vec2 position, bool touch, int64_t id = 0);
    // Each axis -1, 0 or 1 from the arrow keys / WASD; exactly 0 when no key is held.
    void SetKeyAxes(Vec2 axes) { keyAxes_ = axes; }
    // A pad's left stick after its dead zone; exactly 0 at rest.
    void SetPadAxes(Vec2 axes) { padAxes_ = axes; }
    // Once per frame, before the game's update: places the joystick's resting spot for the
    // screen and hand, and feeds its axes from keys or pad while no finger holds it.
    void Apply();
    // Lets go of everything (focus lost, pause); the game sees the pointer come up.
    void Cancel();
    // The scene's joystick while it is active, as Joystick::Active finds it.
    Joystick* joystick() { return stick_.Active(engine_); }

    // Share of the screen height, from the bottom, in which a finger starts the joystick.
    float joystickZone = 0.6f;
    // Mirror the joystick's resting place to the other side (left-handed play).
    bool leftHanded = false;

  private:
    void PlaceRest(Joystick& stick);

    Engine& engine_;
    SceneLookup<Joystick> stick_{SceneLookup<Joystick>::Comes::AnyTime};  // asked every frame: held
    Ref<Button> pressed_;  // the button a finger went down on: tapped when it comes up on it
    int64_t pressedId_ = 0;
    bool steering_ = false;
    int64_t steeringId_ = 0;
    // The game's pointer, as InputSystem last heard of it, so Cancel can lift it.
    bool pointerDown_ = false;
    bool pointerTouch_ = false;
    Vec2 pointerPosition_{0.0f};
    Vec2 keyAxes_{0.0f};
    Vec2 padAxes_{0.0f};
    // The resting place the joystick came with, laid out for the canvas's reference size.
    Ref<Joystick> restFor_;
    Vec2 authoredRest_{0.0f};
};

}  // namespace coil
