/*
 * Turns a collider's local settings and its object's transform into a world shape, and registers
 * the collider with the physics world while it is enabled. Shapes are computed afresh on each
 * call, not cached.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace coil {

uint64_t Collider::Serial::Next() {
    // Atomic, so colliders built on different threads still get distinct numbers; the first is 1.
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

void Collider::Fields(FieldVisitor& v) {
    v.Field("isTrigger", isTrigger);
    v.Field("sphere", sphere);
    v.Field("center", center);
    v.Field("size", size);
    v.Field("radius", radius, {0.0f, kMaxFloat});
}

void Collider::OnEnable() {
    engine().physics().Register(*this);
}
void Collider::OnDisable() {
    engine().physics().Unregister(*this);
}

ColliderShape Collider::worldShape() const {
    const Transform& t = *transform();
    return ShapeAt(t.position(), t.rotation(), t.lossyScale());
}

ColliderShape Collider::ShapeAt(const Vec3& position, const Quat& rotation, const Vec3& s) const {
    const Vec3 c = position + rotation * (s * center);  // as Transform::TransformPoint
    if (sphere) {
        // A sphere stays a sphere under uneven scale: scale (2, -3, 1) with radius 0.5 gives 1.5.
        const float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        return ColliderShape::Sphere(c, radius * k);
    }
    return ColliderShape::Box(c, rotation, size * s);
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject()->GetComponentInParent<Rigidbody>();
}

}  // namespace coil
