/*
 * Scales the camera's follow offset from the player snake's score. Start stores the constraint's
 * offset as the base; LateUpdate then moves the current factor towards TargetFactor and writes
 * base times factor. Multiplying the stored base, not the offset last written, keeps the scale
 * from compounding from frame to frame.
 */
#include "flow/FollowZoom.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/PositionConstraint.h"
#include "platform/core/DetMath.h"
#include "platform/core/Engine.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"

namespace coil {

void FollowZoom::Fields(FieldVisitor& v) {
    v.Field("referenceLength", referenceLength, {1.0f, 1e6f});
    v.Field("growth", growth, {0.0f, 10.0f});
    v.Field("maxFactor", maxFactor, {1.0f, 10.0f});
    v.Field("easeTime", easeTime, {0.0f, 60.0f});
}

void FollowZoom::Start() {
    constraint_ = gameObject()->GetComponent<PositionConstraint>();
    if (constraint_)
        baseOffset_ = constraint_->translationOffset;
    else
        engine().Log("FollowZoom: needs a PositionConstraint on the same object");
}

float FollowZoom::TargetFactor(int32_t length) const {
    const float ratio = static_cast<float>(length) / referenceLength;
    // Written as a negated test so that NaN also gives 1. With referenceLength 100, growth 0.5 and
    // maxFactor 2, length 200 gives 1 + 0.5 * 0.693, about 1.35.
    if (!(ratio > 1.0f)) return 1.0f;
    return std::min(maxFactor, 1.0f + growth * det::Log(ratio));
}

void FollowZoom::LateUpdate() {
    PositionConstraint* c = constraint_.get();
    if (c == nullptr) return;
    if (!player_) {
        player_ = SnakeRegistry::Of(engine()).Player();
    }
    // Once the snake is gone the view stays as it was: the camera rests where the head died.
    Snake* s = player_.get();
    if (s == nullptr || s->dead()) return;
    const float target = TargetFactor(s->score);
    const float dt = engine().time().deltaTime;
    // Reduced motion: the view widens a third as fast.
    const float ease = engine().reducedMotion ? easeTime * 3.0f : easeTime;
    // The share of the gap closed depends on elapsed time, not on the frame count: about 63% after
    // one ease time. An ease of zero jumps to the target and avoids the division.
    factor_ = ease <= 0.0f ? target : factor_ + (target - factor_) * (1.0f - det::Exp(-dt / ease));
    c->translationOffset = baseOffset_ * factor_;
}

}  // namespace coil
