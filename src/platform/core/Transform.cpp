/*
 * Keeps local values as the source and the world pose as a cache. A change first notes the old
 * world pose for drawing, then writes the local value, then marks this transform and its
 * descendants dirty. A later read refreshes the cache through the parent chain.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace coil {

void Transform::NotePose() {
    if (poseFrom_ == poseFrame_)
        return;  // this frame's start pose, or the jump, is noted with the children's
    NotePoseAs(position(), rotation());
}

void Transform::NotePoseAs(const Vec3& position, const Quat& rotation) {
    if (poseFrom_ == poseFrame_) return;
    // Outside a frame poseFrame_ is 0, so the change counts as a jump and no previous pose is
    // stored.
    jump_ = poseFrame_ == 0;
    if (!jump_) {
        previousPosition_ = position;
        previousRotation_ = rotation;
    }
    poseFrom_ = poseFrame_;
    // Children are noted while this transform still has its old local values, so their previous
    // poses are the ones from before the change.
    for (Transform* c : children_) c->NotePose();
}

void Transform::MarkDirty() {
    if (dirty_) return;  // descendants of a dirty transform are dirty already
    dirty_ = true;
    // A clean transform has clean ancestors, so every change up the chain passes here while
    // this one is clean; a change while it is dirty follows one that has counted already.
    ++version_;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::Refresh() const {
    if (!dirty_) return;
    if (parent_ == nullptr) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        // Reading the parent's pose refreshes it first when it is dirty, so a clean transform
        // never sits below a dirty one.
        const Pose world = parent_->pose().Child(localPosition_, localRotation_, localScale_);
        worldPosition_ = world.position;
        worldRotation_ = world.rotation;
        worldScale_ = world.scale;
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
    NotePose();
    localPosition_ = p;
    // Without clearing the flag, MarkDirty would return at once on a transform not read since its
    // last change, and version_ would not move.
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalPose(const Vec3& localPosition, const Quat* localRotation, const Vec3& nowPosition,
                             const Quat& nowRotation) {
    NotePoseAs(nowPosition, nowRotation);
    localPosition_ = localPosition;
    if (localRotation != nullptr) localRotation_ = *localRotation;
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    NotePose();
    localRotation_ = q;
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    NotePose();
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}

void Transform::SetPosition(const Vec3& p) {
    if (parent_ == nullptr) {
        SetLocalPosition(p);
        return;
    }
    // Under an unrotated parent at x = 10 with scale 2, a world x of 14 becomes a local x of 2.
    SetLocalPosition(parent_->InverseTransformPoint(p));
}

void Transform::SetRotation(const Quat& q) {
    if (parent_ == nullptr) {
        SetLocalRotation(q);
        return;
    }
    SetLocalRotation(parent_->pose().LocalRotation(q));
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return pose().InverseTransformPoint(world);
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return pose().ChildPosition(local);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    const bool wasRoot = parent_ == nullptr;
    // Copies, since position() and rotation() return references into the cache that the new parent
    // will overwrite.
    const Vec3 wp = position();
    const Quat wr = rotation();
    if (parent_ != nullptr) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    NotePose();
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    dirty_ = false;
    MarkDirty();
    // Only position and rotation are restored; the local scale is kept, so the world scale can
    // change with the new parent.
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
    }
    if (owner_->live_) owner_->engine().ParentChanged(owner_, wasRoot);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself; a null ancestor gives
    // false.
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return t;
}

}  // namespace coil
