/*
 * Decides contact by turning a box into six outward-facing planes and measuring signed distances
 * from them. BoxPlanes builds the planes through MakePlane; the point and corner tests hand them
 * to InsideAllPlanes, while the sphere test walks them itself with the radius as slack. Two
 * spheres need no planes and compare squared lengths. Exact touching counts as contact in each
 * test.
 */
#include "grid/MyPhysics.h"

#include <cmath>

namespace coil {

namespace {
float SignedDistance(const Vec3& normal, float distance, const Vec3& x) {
    return glm::dot(normal, x) + distance;
}
}  // namespace

MyPhysics::Plane MyPhysics::MakePlane(const Vec3& direction, const Vec3& point) {
    const float length = std::sqrt(glm::dot(direction, direction));
    // A degenerate rotation gives a zero normal: the plane then rejects nothing.
    const Vec3 n = length > 0.00001f ? direction / length : Vec3(0.0f);
    // The offset is negated so that points on the face measure 0 and points beyond it positive: a
    // +x face through x = 2 stores -2, and x = 3 then gives 1.
    return {n, -glm::dot(n, point)};
}

MyPhysics::FacePlanes MyPhysics::BoxPlanes(const Vec3& c, const Vec3& e, const Quat& q) {
    // Two opposite corners are enough, since each lies on three of the six faces. The extents are
    // half sizes, so a full size must be halved before it gets here.
    const Vec3 cornerPlus = c + Rotate(q, Vec3(e.x, e.y, e.z));
    const Vec3 cornerMinus = c + Rotate(q, Vec3(-e.x, -e.y, -e.z));
    return {{
        MakePlane(Rotate(q, Vec3(-1, 0, 0)), cornerMinus),  // left
        MakePlane(Rotate(q, Vec3(1, 0, 0)), cornerPlus),    // right
        MakePlane(Rotate(q, Vec3(0, 1, 0)), cornerPlus),    // up
        MakePlane(Rotate(q, Vec3(0, -1, 0)), cornerMinus),  // down
        MakePlane(Rotate(q, Vec3(0, 0, 1)), cornerPlus),    // forward
        MakePlane(Rotate(q, Vec3(0, 0, -1)), cornerMinus),  // back
    }};
}

bool MyPhysics::InsideAllPlanes(const Vec3& x, const FacePlanes& planes) {
    for (const Plane& p : planes)
        if (SignedDistance(p.normal, p.distance, x) > 0.0f) return false;
    return true;
}

bool MyPhysics::PointInBox(const Vec3& point, const Vec3& boxCenter, const Vec3& boxExtents,
                           const Quat& rotation) {
    return InsideAllPlanes(point, BoxPlanes(boxCenter, boxExtents, rotation));
}

bool MyPhysics::BoxCornerInBox(const Vec3& centerA, const Vec3& extentsA, const Quat& rotationA,
                               const Vec3& centerB, const Vec3& extentsB, const Quat& rotationB) {
    // A's planes do not depend on the corner, so they are built once for all eight.
    const FacePlanes planes = BoxPlanes(centerA, extentsA, rotationA);
    static constexpr float kSigns[8][3] = {{1, 1, 1},    {1, 1, -1},  {-1, 1, -1}, {-1, 1, 1},
                                           {-1, -1, -1}, {-1, -1, 1}, {1, -1, 1},  {1, -1, -1}};
    for (const auto& s : kSigns) {
        const Vec3 corner =
            centerB + Rotate(rotationB, Vec3(s[0] * extentsB.x, s[1] * extentsB.y, s[2] * extentsB.z));
        if (InsideAllPlanes(corner, planes)) return true;
    }
    return false;
}

bool MyPhysics::SphereTouchesBox(const Vec3& sphereCenter, float radius, const Vec3& boxCenter,
                                 const Vec3& boxExtents, const Quat& rotation) {
    for (const Plane& p : BoxPlanes(boxCenter, boxExtents, rotation)) {
        const float d = SignedDistance(p.normal, p.distance, sphereCenter);
        // With half extent 1 and radius 0.5, a centre at x = 1.4 is 0.4 out and passes; at 1.6 it
        // is 0.6 out and is rejected.
        if (d > 0.0f && d > radius) return false;
    }
    return true;
}

bool MyPhysics::SpheresTouch(const Vec3& center1, float radius1, const Vec3& center2, float radius2) {
    const float dx = center1.x - center2.x;
    const float dy = center1.y - center2.y;
    const float dz = center1.z - center2.z;
    const float r = radius1 + radius2;
    // Squaring both sides spares a square root: centres 3 and 4 apart on two axes with radii 2 and
    // 3 give 25 <= 25, a touch.
    return (dx * dx + dy * dy) + dz * dz <= r * r;
}

}  // namespace coil
