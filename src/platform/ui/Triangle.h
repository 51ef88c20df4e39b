#pragma once
// A triangle filling the object's UiRect with its tip at the top centre: an arrow's head.
#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace coil {

class Triangle : public ComponentT<Triangle> {
  public:
    static constexpr const char* kTypeName = "Triangle";

    Color color;

    void Fields(FieldVisitor& v) override { v.Field("color", color); }
};

}  // namespace coil
