/*
 * Builds world-space spheres and oriented boxes and tests pairs of them for overlap. ShapesOverlap
 * picks the test by the two kinds; the box tests rely on the unit axes and non-negative half sizes
 * that Box sets up. Touching shapes count as overlapping throughout.
 */
#include "platform/physics/Overlap.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace coil {

ColliderShape ColliderShape::Sphere(const Vec3& center, float radius) {
    ColliderShape s;
    s.sphere = true;
    s.center = center;
    // A negative radius would spoil the sums of radii and the bounds, so its sign is dropped.
    s.radius = std::fabs(radius);
    return s;
}

ColliderShape ColliderShape::Box(const Vec3& center, const Quat& rotation, const Vec3& size) {
    ColliderShape s;
    s.sphere = false;
    s.center = center;
    const glm::mat3 m = glm::mat3_cast(rotation);
    // The columns of the rotation matrix are the box's own axes in world space.
    s.axes = {m[0], m[1], m[2]};
    s.half = 0.5f * glm::abs(size);
    return s;
}

Bounds ColliderShape::Aabb() const {
    if (sphere) return {center - Vec3(radius), center + Vec3(radius)};
    // Each axis adds its absolute reach along x, y and z. A unit cube turned 45 degrees about z
    // reaches 0.5 * 0.707 twice, about 0.707, in x and y.
    const Vec3 e = glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y + glm::abs(axes[2]) * half.z;
    return {center - e, center + e};
}

bool SpheresOverlap(const ColliderShape& a, const ColliderShape& b) {
    const Vec3 d = b.center - a.center;
    const float r = a.radius + b.radius;
    // Comparing squares avoids the square root.
    return glm::dot(d, d) <= r * r;
}

bool SphereBoxOverlap(const ColliderShape& sphere, const ColliderShape& box) {
    // Closest point of the box to the sphere's centre, in the box's frame.
    const Vec3 d = sphere.center - box.center;
    float dist2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float along = glm::dot(d, box.axes[static_cast<size_t>(i)]);
        // Negative while the centre lies within the box's extent on this axis, which then adds
        // nothing. With half size 1 and the centre at 3, it is 2 and adds 4, so a sphere of radius
        // 2 just touches. A centre inside the box gives distance 0.
        const float outside = std::fabs(along) - box.half[i];
        if (outside > 0.0f) dist2 += outside * outside;
    }
    return dist2 <= sphere.radius * sphere.radius;
}

bool BoxesOverlap(const ColliderShape& a, const ColliderShape& b) {
    // Separating axes: the 3 + 3 face normals and the 9 edge cross products.
    float r[3][3], absR[3][3];
    // Parallel edges make cross products vanish; the slack keeps those axes from separating falsely.
    constexpr float kSlack = 1e-6f;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) {
            // Entry [i][j] is the component of b's axis j along a's axis i, so the whole test runs
            // in a's frame.
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + kSlack;
        }
    const Vec3 d = b.center - a.center;
    const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const float ha[3] = {a.half.x, a.half.y, a.half.z};
    const float hb[3] = {b.half.x, b.half.y, b.half.z};

    for (int i = 0; i < 3; ++i) {
        const float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        // The boxes are apart if the distance between centres along this axis exceeds the sum of
        // both reaches; one such axis is enough.
        if (std::fabs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        // Turns the offset between the centres from a's frame onto b's axis j.
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis is a's edge i crossed with b's edge j. It is perpendicular to both, so only
            // the other two half sizes of each box count. It is not normalised, which is fine
            // since both sides of the comparison scale alike.
            const float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            const float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            const float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(dist) > ra + rb) return false;
        }
    }
    // No axis separates them, and for two boxes these 15 are enough to prove overlap.
    return true;
}

bool ShapesOverlap(const ColliderShape& a, const ColliderShape& b) {
    if (a.sphere && b.sphere) return SpheresOverlap(a, b);
    if (a.sphere) return SphereBoxOverlap(a, b);
    // Swapped because SphereBoxOverlap expects the sphere first; the answer does not depend on the
    // order.
    if (b.sphere) return SphereBoxOverlap(b, a);
    return BoxesOverlap(a, b);
}

}  // namespace coil
