#pragma once
// Keeps the object's UI Label readable on any screen: its text wraps at maxWidth pixels (and
// at the screen's width less the margins), and the block it makes is moved sideways, and up or
// down, just as far as needed to stay `margin` pixels inside the screen. Only the drawing
// moves; the label's transform stays where the game put it.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace coil {

class Label;

class TextBox : public ComponentT<TextBox> {
  public:
    static constexpr const char* kTypeName = "TextBox";

    float maxWidth = 600.0f;  // pixels of the canvas
    float margin = 24.0f;     // pixels kept free at each screen edge

    void Fields(FieldVisitor& v) override {
        v.Field("maxWidth", maxWidth, {1.0f, 100000.0f});
        v.Field("margin", margin, {0.0f, 10000.0f});
    }

    struct Block {
        std::string text;  // lines joined by '\n'
        Vec2 center;       // where the block is drawn
        Vec2 size;         // its measured width and height
    };
    // `label`'s text laid out for a screen of `screen` pixels, its centre wanted at `at`, with
    // text of `pixelHeight` (the label's size times its scale).
    Block Lay(const Label& label, Vec2 at, float pixelHeight, Vec2 screen) const;
};

}  // namespace coil
