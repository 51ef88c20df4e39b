#pragma once
// Axis-aligned box in world space, as colliders report it and the camera culls it.
#include "platform/core/Math.h"

namespace coil {

struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};

    static Bounds FromCenterSize(const Vec3& center, const Vec3& size) {
        const Vec3 half = 0.5f * glm::abs(size);
        return {center - half, center + half};
    }

    Vec3 center() const { return 0.5f * (min + max); }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return 0.5f * (max - min); }

    // Touching counts: a contact that only just begins is still a contact.
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    bool Contains(const Vec3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    void Encapsulate(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

}  // namespace coil
