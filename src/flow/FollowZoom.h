#pragma once
// Eases the main camera out as the player's snake grows, so a long snake sees around itself:
// the follow offset is scaled by 1 + growth * ln(length / referenceLength), capped at maxFactor,
// and the scale follows that target smoothly. Sits beside the camera's PositionConstraint and
// runs before it in the late pass.
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace coil {

class PositionConstraint;
class Snake;

class FollowZoom : public ComponentT<FollowZoom> {
  public:
    static constexpr const char* kTypeName = "FollowZoom";

    float referenceLength = 0;  // length (score) at which the offset is as the scene sets it
    float growth = 0;           // how fast the view widens per e-fold of length
    float maxFactor = 1;        // the widest view, as a factor of the scene's offset
    float easeTime = 0;         // seconds for the view to cover most of a change

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // The offset factor a snake of this length should end up with.
    float TargetFactor(int32_t length) const;
    float factor() const { return factor_; }

  private:
    Ref<PositionConstraint> constraint_;
    Ref<Snake> player_;
    Vec3 baseOffset_{0.0f};
    float factor_ = 1.0f;
};

}  // namespace coil
