#pragma once
// Margins of the screen that notches, rounded corners and system bars cover.
#include "platform/core/Math.h"

namespace coil {

struct ScreenInsets {
    float left = 0, bottom = 0, right = 0, top = 0;

    Vec2 min() const { return {left, bottom}; }
    // The safe area's top-right corner on a screen of `size`.
    Vec2 max(Vec2 size) const { return size - Vec2(right, top); }
};

}  // namespace coil
