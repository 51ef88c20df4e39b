/*
 * Maps the shape name to a kind, logs an unknown name on Awake, and measures the shape at the
 * transform's current scale.
 */
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/Engine.h"

namespace coil {

void MeshRenderer::Awake() {
    if (kind() == Kind::Unknown)
        engine().Log("MeshRenderer on " + gameObject()->name + ": shape \"" + shape +
                     "\" is not \"sphere\", \"box\", \"grid\" or \"arrow\"; it is not drawn");
}

MeshRenderer::Kind MeshRenderer::kind() const {
    // Asked for every drawn shape every frame: lengths first, no search for a terminator.
    using namespace std::string_view_literals;
    // Matches are exact, so "Sphere" with a capital is Unknown.
    const std::string_view s = shape;
    if (s == "sphere"sv) return Kind::Sphere;
    if (s == "box"sv) return Kind::Box;
    if (s == "grid"sv) return Kind::Grid;
    if (s == "arrow"sv) return Kind::Arrow;
    return Kind::Unknown;
}

// With size.x 1 and scale (-2, 1, 1) the radius is 0.5 * 1 * 2 = 1.
float MeshRenderer::worldRadius() const {
    return worldRadiusAt(transform()->lossyScale());
}

Vec3 MeshRenderer::worldSize() const {
    return worldSizeAt(transform()->lossyScale());
}

}  // namespace coil
