#include "grid/GridElement.h"

#include "grid/CellGrid.h"
#include "grid/MyPhysics.h"

namespace coil {

void GridElement::Fields(FieldVisitor& v) {
    v.Field("food", food);
    v.Field("useSphere", useSphere);
    v.Field("boxCenter", boxCenter);
    v.Field("boxSize", boxSize);
    v.Field("sphereCenter", sphereCenter);
    v.Field("sphereRadius", sphereRadius, Range<float>{0.0f});
    v.Field("worldPosition", worldPosition);
}

void GridElement::Awake() {
    transformInstance = transform();
    // A part's marker awake before this element hands itself over again (an element knows no
    // snake part, only that one may sit beside it).
    for (const auto& c : gameObject()->components())
        if (c.get() != this && c->TypeName() == std::string_view("AnyBodyPart")) c->CallOperation(kHandOver);
}

void GridElement::OnDestroy() {
    // Nothing to do when the owner has already withdrawn the element (or it was never filed).
    if (grid != nullptr) grid->Remove(*this);
}

const Transform& GridElement::Shape() const {
    return transformInstance != nullptr ? *transformInstance : *transform();
}

Vec3 GridElement::WorldBoxCenter() const {
    const Transform& t = Shape();
    return t.position() + Rotate(t.rotation(), t.lossyScale() * boxCenter);
}

Vec3 GridElement::WorldBoxSize() const {
    return Shape().lossyScale() * boxSize;
}

Vec3 GridElement::WorldSphereCenter() const {
    const Transform& t = Shape();
    // Scaled but not turned: the offset stays fixed in world axes.
    return t.position() + t.lossyScale() * sphereCenter;
}

float GridElement::WorldSphereRadius() const {
    const Vec3& s = Shape().lossyScale();
    float largest = s.x;
    if (s.y > largest) largest = s.y;
    if (s.z > largest) largest = s.z;
    return sphereRadius * largest;
}

Quat GridElement::WorldRotation() const {
    return Shape().rotation();
}

bool GridElement::Touches(const GridElement& other) const {
    if (useSphere && other.useSphere)
        return MyPhysics::SpheresTouch(WorldSphereCenter(), WorldSphereRadius(), other.WorldSphereCenter(),
                                       other.WorldSphereRadius());
    // A sphere is always judged against the box owner's faces, whichever side asks.
    if (useSphere)
        return MyPhysics::SphereTouchesBox(WorldSphereCenter(), WorldSphereRadius(), other.WorldBoxCenter(),
                                           other.WorldBoxSize() * 0.5f, other.WorldRotation());
    if (other.useSphere)
        return MyPhysics::SphereTouchesBox(other.WorldSphereCenter(), other.WorldSphereRadius(),
                                           WorldBoxCenter(), WorldBoxSize() * 0.5f, WorldRotation());
    return MyPhysics::BoxCornerInBox(WorldBoxCenter(), WorldBoxSize() * 0.5f, WorldRotation(),
                                     other.WorldBoxCenter(), other.WorldBoxSize() * 0.5f,
                                     other.WorldRotation());
}

}  // namespace coil
