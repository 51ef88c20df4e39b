/*
 * Lays wave-shaped offsets over the transform's local pose and takes them off again when shaking
 * ends. The setters only change state; the transform is written in LateUpdate and on disabling.
 * Both the unshaken base and the last written pose are remembered, so each frame starts from the
 * base and offsets do not pile up, whether or not something else moves the camera in between.
 */
#include "platform/camera/CameraShaker.h"

#include <cmath>
#include <string>

#include "platform/core/DetMath.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace coil {

namespace {

constexpr float kTwoPi = 6.2831853f;

// Two sines at an uneven ratio: irregular enough to read as a shake, never beyond [-1, 1].
float Wave(float cycles, float phase) {
    // The weights add up to 1, which is what bounds the sum; the phase lets axes sharing one clock
    // move differently.
    return 0.6f * det::Sin(kTwoPi * cycles + phase) +
           0.4f * det::Sin(kTwoPi * 2.37f * cycles + 1.9f * phase + 0.7f);
}

}  // namespace

void CameraShaker::SetPositionShake(bool on) {
    // Only a switch from off to on restarts the ramp, so passing true every frame is harmless.
    if (on && !positionOn_) positionTime_ = 0;
    positionOn_ = on;
    if (!on) positionOffset_ = Vec3(0.0f);
}

void CameraShaker::StartRotationShake(float timeLimit) {
    // Written as a negation so that NaN lands here too. Zero stops the shake without a log line.
    if (!(timeLimit > 0.0f)) {
        if (std::isnan(timeLimit) || timeLimit < 0.0f)
            engine().Log("CameraShaker on " + gameObject()->name + ": rotation shake time limit " +
                         std::to_string(timeLimit) + " is not a positive number");
        StopRotationShake();
        return;
    }
    rotationOn_ = true;
    rotationTime_ = 0;
    rotationLimit_ = timeLimit;
}

void CameraShaker::StopRotationShake() {
    rotationOn_ = false;
    rotationOffset_ = Vec3(0.0f);
}

Vec3 CameraShaker::worldPositionOffset() const {
    if (!written_) return Vec3(0.0f);
    const Vec3 d = writtenPosition_ - basePosition_;
    const Transform* p = transform()->parent();
    // The offset is a difference of local positions, so the parent's scale and rotation apply but
    // its position does not.
    return p != nullptr ? p->rotation() * (p->lossyScale() * d) : d;
}

void CameraShaker::LateUpdate() {
    Transform& t = *transform();
    // Anything that differs from our last write was put there by someone else: that is the new base.
    if (!written_ || t.localPosition() != writtenPosition_) basePosition_ = t.localPosition();
    // Tested apart from the position: a component that sets only the position leaves the rotation
    // base as it was.
    if (!written_ || t.localRotation() != writtenRotation_) baseRotation_ = t.localRotation();

    const float dt = engine().time().deltaTime;
    positionOffset_ = Vec3(0.0f);
    rotationOffset_ = Vec3(0.0f);
    if (positionOn_) {
        positionTime_ += dt;
        // Zero duration means full strength at once and avoids dividing by it. At 0.05 s of 0.2 s
        // the ramp is 0.25, so an amplitude of 0.1 becomes 0.025.
        const float ramp = positionDuration > 0.0f ? std::fmin(1.0f, positionTime_ / positionDuration) : 1.0f;
        const float c = positionTime_ * positionFrequency;
        const float a = positionAmplitude * ramp;
        positionOffset_ = {a * Wave(c, 0.0f), a * Wave(c, 2.1f), 0.0f};
    }
    if (rotationOn_) {
        rotationTime_ += dt;
        // Summed frame times can land just short of the limit; the slack keeps that from adding
        // another frame.
        if (rotationTime_ + 1e-6f >= rotationLimit_) {
            rotationOn_ = false;
        } else {
            const float fade = 1.0f - rotationTime_ / rotationLimit_;
            const float c = rotationTime_ * rotationFrequency;
            const float a = rotationAmplitude * fade;
            rotationOffset_ = {a * Wave(c, 0.9f), a * Wave(c, 3.3f), a * Wave(c, 4.7f)};
        }
    }

    // Reduced motion: the shakes run their course unseen.
    if (engine().reducedMotion) positionOffset_ = rotationOffset_ = Vec3(0.0f);
    // Comes after the timers have advanced, so a rotation shake that ended in this very pass is
    // also taken off here.
    if ((!positionOn_ && !rotationOn_) || engine().reducedMotion) {
        RestoreBase();
        return;
    }
    // Rotating by the base turns the offset from the camera's own axes into the parent's space,
    // where local positions live.
    writtenPosition_ = basePosition_ + baseRotation_ * positionOffset_;
    writtenRotation_ = baseRotation_ * FromEuler(rotationOffset_);
    t.SetLocalPosition(writtenPosition_);
    t.SetLocalRotation(writtenRotation_);
    written_ = true;
}

void CameraShaker::RestoreBase() {
    if (!written_) return;
    Transform& t = *transform();
    // A part that no longer equals our write was set by someone else and is kept.
    if (t.localPosition() == writtenPosition_) t.SetLocalPosition(basePosition_);
    if (t.localRotation() == writtenRotation_) t.SetLocalRotation(baseRotation_);
    written_ = false;
}

// The on flags and timers are left alone, so an unfinished shake carries on from the same point
// once LateUpdate runs again.
void CameraShaker::OnDisable() {
    positionOffset_ = Vec3(0.0f);
    rotationOffset_ = Vec3(0.0f);
    RestoreBase();
}

}  // namespace coil
