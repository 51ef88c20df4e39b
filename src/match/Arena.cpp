#include "match/Arena.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace coil {

void Arena::SetGround(const Vec3& localScale) {
    groundScale_ = localScale;
    hasGround_ = true;
}

void Arena::SetSpawnArea(SpawnArea area, const Bounds& box) {
    spawn_[Index(area)] = box;
}

Vec3 Arena::SpawnPoint(SpawnArea area, Random& random) const {
    const Bounds& b = spawn_[Index(area)];
    const float x = random.Range(b.min.x, b.max.x);
    const float z = random.Range(b.min.z, b.max.z);
    return Vec3(x, 0.0f, z);
}

void Arena::AddWall(Collider& wall) {
    walls_.emplace_back(&wall);
}

bool Arena::Inner(Bounds& out) const {
    // Read from the colliders each time: a wall placed after it joined still counts where it is.
    Bounds outer{};
    bool any = false;
    for (const Ref<Collider>& w : walls_) {
        const Collider* c = w.get();
        if (c == nullptr) continue;
        const Bounds b = c->bounds();
        if (!any) {
            outer = b;
            any = true;
        } else {
            outer.Encapsulate(b.min);
            outer.Encapsulate(b.max);
        }
    }
    if (!any) return false;
    // A wall thinner in x than in z bounds the arena on the west or east, else south or north.
    Bounds inner = outer;
    const Vec3 mid = outer.center();
    for (const Ref<Collider>& w : walls_) {
        const Collider* c = w.get();
        if (c == nullptr) continue;
        const Bounds b = c->bounds();
        const Vec3 size = b.size();
        if (size.x <= size.z) {
            if (b.center().x < mid.x)
                inner.min.x = std::max(inner.min.x, b.max.x);
            else
                inner.max.x = std::min(inner.max.x, b.min.x);
        } else {
            if (b.center().z < mid.z)
                inner.min.z = std::max(inner.min.z, b.max.z);
            else
                inner.max.z = std::min(inner.max.z, b.min.z);
        }
    }
    out = inner;
    return true;
}

}  // namespace coil
