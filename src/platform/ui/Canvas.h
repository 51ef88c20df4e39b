#pragma once
// Root of a screen-space overlay: every object below it is UI, placed in pixels from the
// bottom-left of the screen by its transform's world x and y.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace coil {

class Canvas : public ComponentT<Canvas> {
public:
    static constexpr const char* kTypeName = "Canvas";

    // The screen size the UI is laid out for. On another screen each direct child keeps its
    // place relative to its UiRect's anchor (0..1 of the screen, e.g. (1, 1) top right).
    Vec2 referenceResolution{720, 1280};

    void Fields(FieldVisitor& v) override { v.Field("referenceResolution", referenceResolution); }
    void Start() override;
    void Update() override;  // lays the direct children out for the current screen size
    // Places the direct children for a screen size now (the first frame, and tests).
    void Layout(Vec2 screenSize);

    // The canvas on the object or its nearest ancestor with one, or null for world objects.
    static Canvas* Of(const GameObject& obj);

private:
    struct Placed {
        Ref<Transform> child;
        Vec3 authored;
        Vec2 anchor;
    };
    std::vector<Placed> placed_;
    bool recorded_ = false;
};

}  // namespace coil
