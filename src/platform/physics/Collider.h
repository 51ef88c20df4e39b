#pragma once
// A sphere or oriented box attached to a game object. Triggers report the contacts that
// begin with bodies (see PhysicsWorld); the shape follows the transform every fixed step.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/physics/Bounds.h"
#include "platform/physics/Overlap.h"

namespace coil {

class Rigidbody;

class Collider : public ComponentT<Collider> {
  public:
    static constexpr const char* kTypeName = "Collider";

    bool isTrigger = false;
    bool sphere = true;   // else a box
    Vec3 center{0.0f};    // in the object's local frame
    Vec3 size{1.0f};      // box: full size along the object's axes
    float radius = 0.5f;  // sphere

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // World shape now: sphere centre TransformPoint(center), radius scaled by the largest
    // |lossyScale| component; box of `size` scaled per axis, turned with the object.
    ColliderShape worldShape() const;
    // The shape for a given world pose of the object.
    ColliderShape ShapeAt(const Vec3& position, const Quat& rotation, const Vec3& lossyScale) const;
    // World axis-aligned bounds of worldShape().
    Bounds bounds() const { return worldShape().Aabb(); }
    // Exact test of both current world shapes (no body or trigger rules).
    bool Overlaps(const Collider& other) const { return ShapesOverlap(worldShape(), other.worldShape()); }
    // The body this collider moves with: a Rigidbody on its object or the nearest ancestor.
    Rigidbody* attachedRigidbody() const;
    // Order of construction; copies count as new colliders. Contacts are delivered in this order.
    uint64_t creationOrder() const { return serial_.value; }

  private:
    friend class PhysicsWorld;
    // Identity that a copy must not inherit.
    struct Serial {
        uint64_t value = Next();
        Serial() = default;
        Serial(const Serial&) : value(Next()) {}
        Serial& operator=(const Serial&) { return *this; }
        static uint64_t Next();
    };
    struct Proxy {
        uint32_t index = UINT32_MAX;
        Proxy() = default;
        Proxy(const Proxy&) {}
        Proxy& operator=(const Proxy&) { return *this; }
    };
    Serial serial_;
    Proxy proxy_;
};

}  // namespace coil
