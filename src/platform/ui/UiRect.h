#pragma once
// The size of a UI element; its centre is its transform's world position (x, y), in pixels.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace coil {

class UiRect : public ComponentT<UiRect> {
  public:
    static constexpr const char* kTypeName = "UiRect";

    Vec2 size{100, 100};  // pixels, before the transform's scale
    // Direct children of a Canvas keep their offset to this screen point (0..1); a nested label's
    // text grows with the text size from this edge of itself (0.5: about its middle).
    Vec2 anchor{0.5f, 0.5f};

    void Fields(FieldVisitor& v) override {
        v.Field("size", size);
        v.Field("anchor", anchor);
    }

    float width() const { return size.x; }
    float height() const { return size.y; }
    Vec2 center() const;
    // Size times the transform's scale, so scale tweens show on screen and in hit tests.
    Vec2 scaledSize() const;
    // Edges count as inside.
    bool Contains(Vec2 screenPoint) const;
};

}  // namespace coil
