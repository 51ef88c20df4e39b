#pragma once
// A plain shaded shape drawn at the object's pose: what snakes, food and walls are made of.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace coil {

class MeshRenderer : public ComponentT<MeshRenderer> {
  public:
    static constexpr const char* kTypeName = "MeshRenderer";

    // "sphere", "box", "grid" (a box with faint grid lines on top) or "arrow" (a flat arrow in
    // the object's x/z plane, its tip toward +z, drawn from bars the size of `size`)
    std::string shape = "sphere";
    Vec3 size{1.0f};  // box: full size; sphere: size.x is the diameter. Both times the lossy scale.
    Color color;

    void Fields(FieldVisitor& v) override {
        v.Field("shape", shape);
        v.Field("size", size);
        v.Field("color", color);
    }
    void Awake() override;

    enum class Kind { Sphere, Box, Grid, Arrow, Unknown };
    Kind kind() const;
    // World radius of a sphere: half of size.x times the largest scale component.
    float worldRadius() const;
    // World full size of a box (or grid) along its own axes.
    Vec3 worldSize() const;
    // The same for a transform's lossy scale the caller already holds (the draw list's walk).
    float worldRadiusAt(const Vec3& lossyScale) const {
        const Vec3 s = glm::abs(lossyScale);
        return 0.5f * std::fabs(size.x) * std::max({s.x, s.y, s.z});
    }
    Vec3 worldSizeAt(const Vec3& lossyScale) const { return glm::abs(size * lossyScale); }
};

}  // namespace coil
