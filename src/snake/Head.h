#pragma once
// Runs a snake's contact check once per fixed step: the nearest part of another snake around
// the head, and whether the head touches it.
#include "grid/GridElement.h"
#include "platform/core/GameObject.h"
#include "snake/AnyBodyPart.h"

namespace coil {

class Snake;

class Head : public ComponentT<Head> {
  public:
    static constexpr const char* kTypeName = "Head";
    static constexpr float kGracePeriod = 1.5f;  // parts younger than this do not count
    static constexpr int kQueryCellRadius = 2;

    Ref<coil::Snake> snake;
    Ref<AnyBodyPart> headPart;
    Ref<GridElement> headElement;
    // Carries over from step to step; a destroyed element counts as none.
    Ref<GridElement> nearestElement;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void FixedUpdate() override;
};

}  // namespace coil
