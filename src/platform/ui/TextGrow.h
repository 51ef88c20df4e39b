#pragma once
// Marks a UI element whose texts stand in a fixed arrangement (rows of a board, a column of
// facts, a row of swatches): with a bigger text size it grows as one, text, rows and panel
// together, so that nothing inside runs into anything else. A direct child of the canvas grows
// away from its anchored edge, so that it stays where it is anchored; a nested one, about its
// middle, and either only as far as the safe area holds it. Labels elsewhere grow alone (Label::ScaleText),
// their plates and text boxes with them.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace coil {

class TextGrow : public ComponentT<TextGrow> {
  public:
    static constexpr const char* kTypeName = "TextGrow";

    // What must stay inside the safe area as it grows, in UI pixels; 0: its UiRect. It grows
    // less where the text size would take that off the screen.
    Vec2 fit{0, 0};

    void Fields(FieldVisitor& v) override { v.Field("fit", fit); }

    // Sets the element's scale to its authored one times `scale`.
    void Grow(float scale);
    float grown() const { return grown_; }
    // How much the texts below `g` are grown by the elements above it (1: by none).
    static float Of(const GameObject& g);

  private:
    bool recorded_ = false;
    Vec3 authoredScale_{1.0f};
    float grown_ = 1.0f;
};

}  // namespace coil
