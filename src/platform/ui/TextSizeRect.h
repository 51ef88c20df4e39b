#pragma once
// Where a direct child of a Canvas goes while the player's text size is at least `from` and the
// safe area is taller than wide: for an element that no longer fits between its neighbours with
// bigger text. It keeps `position`'s offset to `anchor` of the safe area, as the canvas places
// its children.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace coil {

class TextSizeRect : public ComponentT<TextSizeRect> {
  public:
    static constexpr const char* kTypeName = "TextSizeRect";

    float from = 1.2f;  // the text size, as a factor, from which it moves
    Vec2 position{0, 0};
    Vec2 anchor{0.5f, 0.5f};

    void Fields(FieldVisitor& v) override {
        v.Field("from", from, {1.0f, 10.0f});
        v.Field("position", position);
        v.Field("anchor", anchor);
    }
};

}  // namespace coil
