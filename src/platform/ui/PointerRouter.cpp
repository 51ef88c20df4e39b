#include "platform/ui/PointerRouter.h"

#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"

namespace coil {

namespace {
InputDevice DeviceOf(bool touch) { return touch ? InputDevice::Touchscreen : InputDevice::Mouse; }
}  // namespace

void PointerRouter::PointerDown(Vec2 position, bool touch) {
    InputSystem::PointerDown(position, DeviceOf(touch));
    if (Button* b = Button::HitTest(engine_, position)) {
        pressed_ = b;
        return;
    }
    Joystick* stick = Joystick::Active(engine_);
    if (stick != nullptr && position.y <= engine_.screenSize.y * joystickZone) {
        stick->PointerDown(position);
        steering_ = true;
    }
}

void PointerRouter::PointerMove(Vec2 position, bool touch) {
    InputSystem::PointerMove(position, DeviceOf(touch));
    if (steering_)
        if (Joystick* stick = Joystick::Active(engine_)) stick->PointerDrag(position);
}

void PointerRouter::PointerUp(Vec2 position, bool touch) {
    InputSystem::PointerUp(position, DeviceOf(touch));
    if (steering_) {
        if (Joystick* stick = Joystick::Active(engine_)) stick->PointerUp();
        steering_ = false;
    }
    if (Button* b = pressed_.get()) {
        pressed_.reset();
        if (Button::HitTest(engine_, position) == b) b->Tap();
    }
}

void PointerRouter::Cancel() {
    pressed_.reset();
    if (steering_)
        if (Joystick* stick = Joystick::Active(engine_)) stick->PointerUp();
    steering_ = false;
    keyAxes_ = padAxes_ = Vec2(0.0f);
    if (Joystick* stick = Joystick::Active(engine_)) stick->SetAxes(Vec2(0.0f));
}

void PointerRouter::Apply() {
    Joystick* stick = Joystick::Active(engine_);
    if (stick == nullptr) return;
    if (leftHanded && stick->restPosition.x > engine_.screenSize.x * 0.5f)
        stick->restPosition.x = engine_.screenSize.x - stick->restPosition.x;
    if (stick->held()) return;
    // Keys win over the pad; neither held gives exactly zero.
    Vec2 axes = keyAxes_ != Vec2(0.0f) ? keyAxes_ : padAxes_;
    stick->SetAxes(axes);
}

}  // namespace coil
