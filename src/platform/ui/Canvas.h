#pragma once
// Root of a screen-space overlay: every object below it is UI, placed in pixels from the
// bottom-left of the screen by its transform's world x and y.
#include "platform/core/Component.h"

namespace coil {

class Canvas : public ComponentT<Canvas> {
public:
    static constexpr const char* kTypeName = "Canvas";

    // The canvas on the object or its nearest ancestor with one, or null for world objects.
    static Canvas* Of(const GameObject& obj);
};

}  // namespace coil
