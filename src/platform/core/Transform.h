#pragma once
// Position, rotation and scale of a game object, relative to its parent.
// World values are cached and recomputed lazily after a change up the chain.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace coil {

class GameObject;

// A world pose, and the arithmetic every transform does with it: kept as plain functions so
// that a step can be worked out ahead (on another thread) to the same bits the transforms get.
struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    bool operator==(const Pose&) const = default;

    // The world pose of a child with these local values.
    Pose Child(const Vec3& localPosition, const Quat& localRotation, const Vec3& localScale) const {
        return {position + rotation * (scale * localPosition), rotation * localRotation, scale * localScale};
    }
    Vec3 ChildPosition(const Vec3& localPosition) const {
        return position + rotation * (scale * localPosition);
    }
    // A world point in this pose's frame (a zero scale axis maps to 0).
    Vec3 InverseTransformPoint(const Vec3& world) const {
        const Vec3 local = glm::inverse(rotation) * (world - position);
        auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        return {safeDiv(local.x, scale.x), safeDiv(local.y, scale.y), safeDiv(local.z, scale.z)};
    }
    // The local rotation under this pose that gives the world rotation q.
    Quat LocalRotation(const Quat& q) const { return glm::inverse(rotation) * q; }
};

class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner), poseFrom_(poseFrame_) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return owner_; }

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    void SetLocalEulerAngles(const Vec3& deg) { SetLocalRotation(FromEuler(deg)); }
    // SetLocalPosition, then SetLocalRotation when `localRotation` is given, as one change, for
    // a caller that knows the world pose the transform has now (what position() and rotation()
    // give): the same outcome without working that pose out again.
    void SetLocalPose(const Vec3& localPosition, const Quat* localRotation, const Vec3& nowPosition,
                      const Quat& nowRotation);

    // Read every step for every part: the clean case stays inline.
    const Vec3& position() const {
        if (dirty_) Refresh();
        return worldPosition_;
    }
    const Quat& rotation() const {
        if (dirty_) Refresh();
        return worldRotation_;
    }
    const Vec3& lossyScale() const {
        if (dirty_) Refresh();
        return worldScale_;
    }
    // Changes whenever the world pose may have changed (this transform's or an ancestor's
    // local values, or its parent), so a reader can skip objects that stood still since its
    // last look. Equal values mean an equal world pose; unequal ones promise nothing.
    uint32_t version() const { return version_; }
    Pose pose() const { return {position(), rotation(), lossyScale()}; }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return ToEuler(rotation()); }
    void SetEulerAngles(const Vec3& deg) { SetRotation(FromEuler(deg)); }

    Vec3 forward() const { return Forward(rotation()); }
    Vec3 right() const { return Right(rotation()); }
    Vec3 up() const { return Up(rotation()); }

    // World point into this transform's local frame (inverse of position, rotation, scale).
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformPoint(const Vec3& local) const;

    Transform* parent() const { return parent_; }
    // Keeps the world pose when worldPositionStays, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    bool IsChildOf(const Transform* ancestor) const;
    Transform* root();

    // Poses for drawing between fixed steps. The engine numbers its frames; the first change
    // of a transform within a frame keeps the world pose it had before (for its children too).
    // A change outside any frame (set-up, a host moving things) counts as a jump.
    static void BeginPoseFrame() { poseFrame_ = ++lastPoseFrame_; }
    static void EndPoseFrame() { poseFrame_ = 0; }
    // True when the last engine frame moved this transform from previousPosition/Rotation;
    // false when it stood still, jumped, or was made in that frame.
    bool MovedInLastFrame() const { return !jump_ && poseFrom_ == lastPoseFrame_; }
    const Vec3& previousPosition() const { return previousPosition_; }
    const Quat& previousRotation() const { return previousRotation_; }

  private:
    void NotePose();
    void NotePoseAs(const Vec3& position, const Quat& rotation);
    void MarkDirty();
    void Refresh() const;

    // What a world-pose read touches comes first, so it mostly shares one cache line.
    mutable bool dirty_ = true;
    uint32_t version_ = 0;
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
    Transform* parent_ = nullptr;
    GameObject* owner_;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    uint32_t poseFrom_;  // the frame whose start pose previous* hold
    bool jump_ = true;   // moved outside a frame, or made within poseFrom_
    Vec3 previousPosition_{0.0f};
    Quat previousRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    static inline uint32_t poseFrame_ = 0;  // the frame running now; 0 between frames
    static inline uint32_t lastPoseFrame_ = 0;
};

}  // namespace coil
