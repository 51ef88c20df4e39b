#pragma once
// Keeps an object at the weighted mean of its sources' positions plus an offset.
// Runs in the late pass at kPositionConstraintOrder (see RegisterCameraExecutionOrder).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace coil {

class PositionConstraint : public ComponentT<PositionConstraint> {
  public:
    static constexpr const char* kTypeName = "PositionConstraint";

    Vec3 translationOffset{0.0f};
    // Locked: the offset stays as set. Unlocked: moving the object by hand changes the offset,
    // so whatever else moved it is kept relative to the sources.
    bool locked = true;
    bool constraintActive = true;

    void Fields(FieldVisitor& v) override {
        v.Field("translationOffset", translationOffset);
        v.Field("locked", locked);
        v.Field("constraintActive", constraintActive);
    }
    void LateUpdate() override;

    // Index of the new source, or -1 (with a log line) for a missing source or a negative weight.
    int AddSource(Ref<Transform> source, float weight = 1.0f);
    void RemoveSource(int index);
    void SetWeight(int index, float weight);
    int sourceCount() const { return static_cast<int>(sources_.size()); }
    Transform* source(int index) const;
    float weight(int index) const;
    void SetLocked(bool on) { locked = on; }
    void SetActive(bool on) { constraintActive = on; }

    // The weighted mean of the sources still alive; false when none has weight.
    bool SourcePosition(Vec3& out) const;

  private:
    struct Source {
        Ref<Transform> transform;
        float weight;
    };
    bool ValidIndex(int index, const char* what) const;

    std::vector<Source> sources_;
    bool applied_ = false;  // lastApplied_ holds what this constraint last wrote
    Vec3 lastApplied_{0.0f};
};

}  // namespace coil
