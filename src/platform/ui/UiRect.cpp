/*
 * Reads an element's place and size from its transform on each call and tests points against the
 * resulting upright rectangle; rotation is not considered.
 */
#include "platform/ui/UiRect.h"

#include <cmath>

#include "platform/core/Transform.h"

namespace coil {

Vec2 UiRect::center() const {
    const Vec3& p = transform()->position();
    return {p.x, p.y};
}

Vec2 UiRect::scaledSize() const {
    const Vec3& s = transform()->lossyScale();
    // A mirrored element has a negative scale; without fabs its half size would be negative and no
    // point could hit it.
    return {std::fabs(size.x * s.x), std::fabs(size.y * s.y)};
}

bool UiRect::Contains(Vec2 p) const {
    const Vec2 d = glm::abs(p - center());
    const Vec2 half = scaledSize() * 0.5f;
    return d.x <= half.x && d.y <= half.y;
}

}  // namespace coil
