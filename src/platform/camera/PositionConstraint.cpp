/*
 * Holds an object at the weighted mean of its sources plus an offset, rewritten in each active
 * late pass where some source counts. Sources sit in a vector and are addressed by index; calls
 * with a bad index or weight change nothing. LateUpdate takes the mean from SourcePosition, writes
 * the object's position and remembers the result in lastApplied_. When unlocked, the next pass
 * compares against that value to turn outside movement into offset.
 */
#include "platform/camera/PositionConstraint.h"

#include <cmath>
#include <string>

#include "platform/camera/CameraShaker.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace coil {

int PositionConstraint::AddSource(Ref<Transform> source, float weight) {
    if (!source) {
        engine().Log("PositionConstraint on " + gameObject()->name + ": AddSource without a source");
        return -1;
    }
    // Written as a negated >= so that NaN, which fails every comparison, is refused too; isfinite
    // then stops infinity.
    if (!(weight >= 0.0f) || !std::isfinite(weight)) {
        engine().Log("PositionConstraint on " + gameObject()->name + ": weight " + std::to_string(weight) +
                     " is not a finite number >= 0");
        return -1;
    }
    sources_.push_back({source, weight});
    return sourceCount() - 1;
}

bool PositionConstraint::ValidIndex(int index, const char* what) const {
    if (index >= 0 && index < sourceCount()) return true;
    engine().Log("PositionConstraint on " + gameObject()->name + ": " + what + " of source " +
                 std::to_string(index) + ", but it has " + std::to_string(sourceCount()));
    return false;
}

void PositionConstraint::RemoveSource(int index) {
    if (!ValidIndex(index, "RemoveSource")) return;
    // Later sources move down by one, so indices handed out by AddSource for them are stale after
    // this.
    sources_.erase(sources_.begin() + index);
}

void PositionConstraint::SetWeight(int index, float w) {
    if (!ValidIndex(index, "SetWeight")) return;
    if (!(w >= 0.0f) || !std::isfinite(w)) {
        engine().Log("PositionConstraint on " + gameObject()->name + ": weight " + std::to_string(w) +
                     " is not a finite number >= 0");
        return;
    }
    sources_[static_cast<size_t>(index)].weight = w;
}

Transform* PositionConstraint::source(int index) const {
    return index >= 0 && index < sourceCount() ? sources_[static_cast<size_t>(index)].transform.get()
                                               : nullptr;
}

float PositionConstraint::weight(int index) const {
    return index >= 0 && index < sourceCount() ? sources_[static_cast<size_t>(index)].weight : 0.0f;
}

// Weights need not sum to 1: x = 0 with weight 1 and x = 4 with weight 3 give 12 / 4 = 3. On
// false, out is left untouched.
bool PositionConstraint::SourcePosition(Vec3& out) const {
    Vec3 sum{0.0f};
    float total = 0.0f;
    for (const Source& s : sources_) {
        const Transform* t = s.transform.get();
        if (t == nullptr || s.weight <= 0.0f) continue;
        sum += t->position() * s.weight;
        total += s.weight;
    }
    if (total <= 0.0f) return false;
    out = sum / total;
    return true;
}

void PositionConstraint::LateUpdate() {
    if (!constraintActive) {
        // Forgets the last write, so movement while inactive does not enter the offset on
        // reactivation.
        applied_ = false;
        return;
    }
    Vec3 target;
    if (!SourcePosition(target)) return;
    Transform& t = *transform();
    if (!locked && applied_) {
        // A shake on this object is not a hand move: it is taken off again each late pass.
        Vec3 current = t.position();
        if (const auto* shaker = gameObject()->GetComponent<CameraShaker>())
            current -= shaker->worldPositionOffset();
        // Last written x = 3, found at x = 5: the offset grows by 2 and the object stays where it
        // was put.
        translationOffset += current - lastApplied_;
    }
    t.SetPosition(target + translationOffset);
    lastApplied_ = t.position();
    applied_ = true;
}

}  // namespace coil
