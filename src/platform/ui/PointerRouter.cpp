/*
 * Passes each pointer event to InputSystem first, then lets one control claim a press: the button
 * under it, else the joystick. The claim is kept with the finger's id, so only that finger's later
 * moves and release reach the control. Keys and the pad stay outside this path: their latest axes
 * wait here until Apply has placed the stick and finds no finger holding it.
 */
#include "platform/ui/PointerRouter.h"

#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiRect.h"

namespace coil {

namespace {
InputDevice DeviceOf(bool touch) {
    return touch ? InputDevice::Touchscreen : InputDevice::Mouse;
}
}  // namespace

void PointerRouter::PointerDown(Vec2 position, bool touch, int64_t id) {
    InputSystem::PointerDown(position, DeviceOf(touch));
    pointerDown_ = true;
    pointerTouch_ = touch;
    pointerPosition_ = position;
    if (Button* b = Button::HitTest(engine_, position)) {
        pressed_ = b;
        pressedId_ = id;
        return;
    }
    if (steering_) return;  // a second finger does not take the stick away from the first
    Joystick* stick = joystick();
    // With a screen 1000 high and a zone of 0.6, a press at y 600 steers and one at 601 does not.
    if (stick != nullptr && position.y <= engine_.screenSize.y * joystickZone) {
        stick->PointerDown(position);
        steering_ = true;
        steeringId_ = id;
    }
}

void PointerRouter::PointerMove(Vec2 position, bool touch, int64_t id) {
    InputSystem::PointerMove(position, DeviceOf(touch));
    pointerPosition_ = position;
    if (steering_ && id == steeringId_)
        if (Joystick* stick = joystick()) stick->PointerDrag(position);
}

void PointerRouter::PointerUp(Vec2 position, bool touch, int64_t id) {
    InputSystem::PointerUp(position, DeviceOf(touch));
    pointerDown_ = false;
    if (steering_ && id == steeringId_) {
        if (Joystick* stick = joystick()) stick->PointerUp();
        // Cleared even when the joystick is gone, or no later finger could steer.
        steering_ = false;
    }
    Button* b = pressed_.get();
    if (b != nullptr && id == pressedId_) {
        // Dropped before the tap, so that whatever Tap sets off finds no press pending. A finger
        // that slid off the button just lets go of it.
        pressed_.reset();
        if (Button::HitTest(engine_, position) == b) b->Tap();
    }
}

void PointerRouter::Pointer(PointerPhase change, Vec2 position, bool touch, int64_t id) {
    switch (change) {
        case PointerPhase::Down:
            PointerDown(position, touch, id);
            break;
        case PointerPhase::Move:
            PointerMove(position, touch, id);
            break;
        case PointerPhase::Up:
            PointerUp(position, touch, id);
            break;
    }
}

void PointerRouter::Cancel() {
    // A cancel brings no position of its own, so the pointer is lifted where it was last seen.
    if (pointerDown_) InputSystem::PointerUp(pointerPosition_, DeviceOf(pointerTouch_));
    pointerDown_ = false;
    pressed_.reset();
    if (steering_)
        if (Joystick* stick = joystick()) stick->PointerUp();
    steering_ = false;
    keyAxes_ = padAxes_ = Vec2(0.0f);
    if (Joystick* stick = joystick()) stick->SetAxes(Vec2(0.0f));
}

void PointerRouter::PlaceRest(Joystick& stick) {
    if (restFor_.get() != &stick) {
        // A new scene brings a new joystick with its own authored place.
        restFor_ = &stick;
        // Read only when the stick changes: restPosition is overwritten below, and reading it back
        // each frame would lay out a place already laid out.
        authoredRest_ = stick.restPosition;
    }
    Vec2 rest = authoredRest_;
    const ScreenInsets& safe = engine_.safeInsets;
    // Laid out like the canvas's direct children: the offset to the anchor of the safe area stays.
    if (const Canvas* canvas = Canvas::Of(*stick.gameObject())) {
        const UiRect* rect = stick.gameObject()->GetComponent<UiRect>();
        rest = canvas->Place(rest, rect != nullptr ? rect->anchor : Vec2(0.5f), engine_.screenSize, safe);
    }
    // With safe.left at 40 and safe.max at 1040, a rest at 240 goes to 840: 200 from one edge
    // becomes 200 from the other.
    if (leftHanded) rest.x = safe.left + safe.max(engine_.screenSize).x - rest.x;
    stick.restPosition = rest;
}

void PointerRouter::Apply() {
    Joystick* stick = joystick();
    if (stick == nullptr) return;
    PlaceRest(*stick);
    if (stick->held()) return;
    // Keys win over the pad; neither held gives exactly zero.
    const Vec2 axes = keyAxes_ != Vec2(0.0f) ? keyAxes_ : padAxes_;
    stick->SetAxes(axes);
}

}  // namespace coil
