#pragma once
// World-space shapes of colliders and the exact overlap tests between them.
#include <array>

#include "platform/physics/Bounds.h"

namespace coil {

struct ColliderShape {
    bool sphere = true;
    Vec3 center{0.0f};
    float radius = 0.0f;                                                    // sphere
    std::array<Vec3, 3> axes{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};  // box: unit axes
    Vec3 half{0.0f};  // box: half extents along its axes

    static ColliderShape Sphere(const Vec3& center, float radius);
    static ColliderShape Box(const Vec3& center, const Quat& rotation, const Vec3& size);
    Bounds Aabb() const;
};

// Touching counts as overlapping, as Bounds::Intersects does.
bool SpheresOverlap(const ColliderShape& a, const ColliderShape& b);
bool SphereBoxOverlap(const ColliderShape& sphere, const ColliderShape& box);
bool BoxesOverlap(const ColliderShape& a, const ColliderShape& b);
bool ShapesOverlap(const ColliderShape& a, const ColliderShape& b);

}  // namespace coil
