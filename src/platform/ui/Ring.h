#pragma once
// The outline of a circle the size of the object's UiRect: a target marker, a lock's shackle.
#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace coil {

class Ring : public ComponentT<Ring> {
  public:
    static constexpr const char* kTypeName = "Ring";

    Color color;
    float thickness = 8.0f;  // pixels, inward from the rect's inscribed circle

    void Fields(FieldVisitor& v) override {
        v.Field("color", color);
        v.Field("thickness", thickness, {0.5f, 4096.0f});
    }
};

}  // namespace coil
