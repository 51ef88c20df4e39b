#pragma once
// Marks a UI element whose texts stand in a fixed arrangement (rows of a board, a column of
// facts, a row of swatches): with a bigger text size it grows as one along `axes`, so that its
// rows spread with their texts and nothing inside runs into anything else. A direct child of
// the canvas grows away from its anchored edge, so that it stays where it is anchored, and so
// does a nested one; either only as far as the safe area holds `fit`. The texts inside make
// up on their own font what the element does not grow in height. Labels elsewhere grow alone
// (Label::ScaleText), their plates and text boxes with them.
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace coil {

class TextGrow : public ComponentT<TextGrow> {
  public:
    static constexpr const char* kTypeName = "TextGrow";

    // How much of the text size each axis takes: (0, 1) spreads rows apart and keeps the width;
    // (1, 0) under such a parent keeps a round picture round.
    Vec2 axes{1, 1};
    // What must stay inside the safe area as it grows, in UI pixels, and its centre from the
    // element's; a fit of 0: its UiRect.
    Vec2 fit{0, 0};
    Vec2 fitCenter{0, 0};

    void Fields(FieldVisitor& v) override {
        v.Field("axes", axes);
        v.Field("fit", fit);
        v.Field("fitCenter", fitCenter);
    }

    // Sets the element's scale to its authored one times `growth`; `fromEdge` (a nested element)
    // moves it too, so that the edge its UiRect is anchored to stays.
    void Grow(Vec2 growth, bool fromEdge);
    Vec2 grown() const { return grown_; }
    // How much taller the texts below `g` are drawn by the elements above it (1: by none).
    static float Of(const GameObject& g);

  private:
    bool recorded_ = false;
    Vec3 authoredScale_{1.0f};
    Vec2 grown_{1.0f};
    std::optional<Vec2> placed_;  // the local place it was last given, when it moves
    Vec2 ungrown_{0.0f};
};

}  // namespace coil
