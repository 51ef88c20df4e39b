#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace coil {

void MeshRenderer::Awake() {
    if (kind() == Kind::Unknown)
        engine().Log("MeshRenderer on " + gameObject()->name + ": shape \"" + shape +
                     "\" is not \"sphere\", \"box\", \"grid\" or \"arrow\"; it is not drawn");
}

MeshRenderer::Kind MeshRenderer::kind() const {
    if (shape == "sphere") return Kind::Sphere;
    if (shape == "box") return Kind::Box;
    if (shape == "grid") return Kind::Grid;
    if (shape == "arrow") return Kind::Arrow;
    return Kind::Unknown;
}

float MeshRenderer::worldRadius() const {
    const Vec3 s = glm::abs(transform()->lossyScale());
    return 0.5f * std::fabs(size.x) * std::max({s.x, s.y, s.z});
}

Vec3 MeshRenderer::worldSize() const {
    return glm::abs(size * transform()->lossyScale());
}

}  // namespace coil
