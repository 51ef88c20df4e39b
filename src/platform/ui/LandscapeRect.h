#pragma once
// Where a UI element goes while the safe area is wider than tall, for elements whose portrait
// place does not fit there. A direct child of a Canvas keeps `position`'s offset to `anchor` of
// the landscape reference (the canvas's reference turned on its side); a nested element takes
// `position` as its local position. Either takes `size` as its UiRect's size.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace coil {

class LandscapeRect : public ComponentT<LandscapeRect> {
  public:
    static constexpr const char* kTypeName = "LandscapeRect";

    Vec2 position{0, 0};
    Vec2 anchor{0.5f, 0.5f};
    Vec2 size{100, 100};

    void Fields(FieldVisitor& v) override {
        v.Field("position", position);
        v.Field("anchor", anchor);
        v.Field("size", size);
    }

    // Switches the UiRect's size, and with `local` the local position too, between the values
    // the element had before its first turn and these. Does nothing when already turned so.
    void Turn(bool landscape, bool local);
    bool turned() const { return turned_; }

  private:
    bool recorded_ = false;
    bool turned_ = false;
    Vec2 portraitSize_{0, 0};
    Vec2 portraitPosition_{0, 0};
};

}  // namespace coil
