#pragma once
// Contact geometry of grid elements: points, oriented boxes and spheres, by face-plane tests.
// Pure functions in single precision; safe on any thread.
#include <array>

#include "platform/core/Math.h"

namespace coil {

class MyPhysics {
  public:
    MyPhysics() = delete;

    // Inside or on the box (centre, half extents along its own axes, rotation).
    static bool PointInBox(const Vec3& point, const Vec3& boxCenter, const Vec3& boxExtents,
                           const Quat& rotation);
    // True when some corner of B lies inside or on A. Not an overlap test: no corner of A is
    // tried against B and crossing edges are missed, so (A, B) and (B, A) can differ.
    static bool BoxCornerInBox(const Vec3& centerA, const Vec3& extentsA, const Quat& rotationA,
                               const Vec3& centerB, const Vec3& extentsB, const Quat& rotationB);
    // False only when a single face plane has the centre more than the radius outside it; near
    // edges and corners it reports spheres that miss the box diagonally.
    static bool SphereTouchesBox(const Vec3& sphereCenter, float radius, const Vec3& boxCenter,
                                 const Vec3& boxExtents, const Quat& rotation);
    static bool SpheresTouch(const Vec3& center1, float radius1, const Vec3& center2, float radius2);

  private:
    struct Plane {
        Vec3 normal;
        float distance;
    };
    // Left, right, up, down, forward, back: the order the sphere test visits them in.
    using FacePlanes = std::array<Plane, 6>;

    static Plane MakePlane(const Vec3& direction, const Vec3& point);
    static FacePlanes BoxPlanes(const Vec3& center, const Vec3& extents, const Quat& rotation);
    static bool InsideAllPlanes(const Vec3& point, const FacePlanes& planes);
};

}  // namespace coil
