#pragma once
// A rounded panel behind the UI label on the same object, `padding` pixels larger than its
// text on each side and sized to the text as it changes, so that the text never stands on the
// world. Nothing is drawn while the label is empty or hidden.
#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace coil {

class TextPlate : public ComponentT<TextPlate> {
  public:
    static constexpr const char* kTypeName = "TextPlate";

    Color color{0, 0, 0, 0.86f};
    Vec2 padding{16, 6};

    void Fields(FieldVisitor& v) override {
        v.Field("color", color);
        v.Field("padding", padding);
    }
};

}  // namespace coil
