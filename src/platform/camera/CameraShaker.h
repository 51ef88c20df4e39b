#pragma once
// Shakes the camera around the pose something else gave it this frame (the follow constraint,
// or nothing). Runs at kCameraShakerOrder, after the constraint. Offsets are smooth waves of
// time: the same frames give the same shake, and the shared random sequence is left alone.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace coil {

class CameraShaker : public ComponentT<CameraShaker> {
  public:
    static constexpr const char* kTypeName = "CameraShaker";

    float positionAmplitude = 0.1f;   // world units, along the camera's right and up
    float positionFrequency = 10.0f;  // Hz
    float positionDuration = 0.2f;    // seconds from switching on to full strength
    float rotationAmplitude = 2.0f;   // degrees
    float rotationFrequency = 10.0f;

    void Fields(FieldVisitor& v) override {
        v.Field("positionAmplitude", positionAmplitude, {0.0f, kMaxFloat});
        v.Field("positionFrequency", positionFrequency, {0.0f, kMaxFloat});
        v.Field("positionDuration", positionDuration, {0.0f, kMaxFloat});
        v.Field("rotationAmplitude", rotationAmplitude, {0.0f, kMaxFloat});
        v.Field("rotationFrequency", rotationFrequency, {0.0f, kMaxFloat});
    }
    void LateUpdate() override;
    void OnDisable() override;

    // Stays on until switched off; off puts the camera back at once.
    void SetPositionShake(bool on);
    // Fades out to nothing over timeLimit seconds of scaled time, then stops by itself.
    void StartRotationShake(float timeLimit);
    void StopRotationShake();
    bool positionShaking() const { return positionOn_; }
    bool rotationShaking() const { return rotationOn_; }

    // What the last late pass added: position along the camera's own axes, rotation as Euler degrees.
    const Vec3& positionOffset() const { return positionOffset_; }
    const Vec3& rotationOffset() const { return rotationOffset_; }
    // The position offset in world space, as it sits on the transform now.
    Vec3 worldPositionOffset() const;

  private:
    void RestoreBase();

    bool positionOn_ = false;
    bool rotationOn_ = false;
    float positionTime_ = 0;
    float rotationTime_ = 0;
    float rotationLimit_ = 0;
    Vec3 positionOffset_{0.0f};
    Vec3 rotationOffset_{0.0f};

    // The unshaken local pose, and what was written over it, to tell our own writes from others'.
    bool written_ = false;
    Vec3 basePosition_{0.0f};
    Quat baseRotation_{1, 0, 0, 0};
    Vec3 writtenPosition_{0.0f};
    Quat writtenRotation_{1, 0, 0, 0};
};

}  // namespace coil
