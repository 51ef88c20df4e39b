/*
 * Turns pointer positions into axes inside the unit disc. A press fixes the centre, drags measure
 * from it, and a lift zeroes the axes and lets SetAxes work again.
 */
#include "platform/ui/Joystick.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace coil {

namespace {

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vec2 ClampToDisc(Vec2 v) {
    const float len = glm::length(v);
    return len > 1.0f ? v / len : v;
}

}  // namespace

void Joystick::PointerDown(Vec2 p) {
    if (!Finite(p)) return;
    held_ = true;
    center_ = floating ? p : restPosition;
    Follow(p);
}

void Joystick::PointerDrag(Vec2 p) {
    if (!held_ || !Finite(p)) return;
    Follow(p);
}

void Joystick::PointerUp() {
    held_ = false;
    axes_ = Vec2(0.0f);
}

void Joystick::SetAxes(Vec2 value) {
    if (held_) return;
    axes_ = Finite(value) ? ClampToDisc(value) : Vec2(0.0f);
}

void Joystick::Follow(Vec2 p) {
    const Vec2 d = p - center_;
    // With a radius of 150, 75 pixels right gives (0.5, 0); 300 pixels right is cut to (1, 0).
    axes_ = radius > 0.0f ? ClampToDisc(d / radius) : Vec2(0.0f);
}

Joystick* Joystick::Active(Engine& engine) {
    return engine.FindObjectOfType<Joystick>();
}

}  // namespace coil
