#pragma once
// On-screen stick. Pointer input moves the knob within `radius` pixels of the stick centre;
// keyboard, gamepad or an autopilot feed the axes directly. At rest both axes are exactly 0.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace coil {

class Joystick : public ComponentT<Joystick> {
  public:
    static constexpr const char* kTypeName = "Joystick";

    float radius = 150.0f;        // pixels
    bool floating = true;         // the centre jumps to where the finger goes down
    Vec2 restPosition{250, 250};  // stick centre when no finger is down

    void Fields(FieldVisitor& v) override {
        v.Field("radius", radius, {1e-3f, kMaxFloat});
        v.Field("floating", floating);
        v.Field("restPosition", restPosition);
    }
    void OnDisable() override { PointerUp(); }

    float horizontal() const { return axes_.x; }
    float vertical() const { return axes_.y; }
    Vec2 axes() const { return axes_; }
    bool held() const { return held_; }
    Vec2 center() const { return held_ ? center_ : restPosition; }
    Vec2 knobOffset() const { return axes_ * radius; }  // pixels from the centre
    // Drawn while a finger is on it, while it is deflected, or always when it stays put.
    bool visible() const { return held_ || !floating || axes_ != Vec2(0.0f); }

    void PointerDown(Vec2 screenPoint);
    void PointerDrag(Vec2 screenPoint);  // ignored unless held
    void PointerUp();
    // Clamped to the unit disc; ignored while a finger holds the stick (the finger wins).
    void SetAxes(Vec2 value);
    // Sets the axes even under a finger: a run's record snaps them, and its playback sets them.
    void ForceAxes(Vec2 value) { axes_ = value; }

    // The first active joystick of the scene, or null.
    static Joystick* Active(Engine& engine);

  private:
    void Follow(Vec2 screenPoint);

    Vec2 axes_{0.0f};
    Vec2 center_{0.0f};
    bool held_ = false;
};

}  // namespace coil
