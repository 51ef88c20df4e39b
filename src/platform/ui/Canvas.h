#pragma once
// Root of a screen-space overlay: every object below it is UI, placed in pixels from the
// bottom-left of the screen by its transform's world x and y.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/ScreenInsets.h"

namespace coil {

class Label;
class LandscapeRect;
class TextGrow;
class TextSizeRect;
class TextStack;

class Canvas : public ComponentT<Canvas> {
  public:
    static constexpr const char* kTypeName = "Canvas";

    // The screen size the UI is laid out for. On another screen each direct child keeps its
    // place relative to its UiRect's anchor (0..1 of the safe area, e.g. (1, 1) top right).
    // While the safe area is wider than tall, elements with a LandscapeRect take its place,
    // authored for this size turned on its side.
    Vec2 referenceResolution{720, 1280};

    void Fields(FieldVisitor& v) override { v.Field("referenceResolution", referenceResolution); }
    void Start() override;
    void Update() override;      // lays the UI out for the engine's screen size, safe area and mirroring
    void LateUpdate() override;  // the engine's text size on labels made this frame
    // Every label below at its authored size times `scale` (the engine's textScale); only the
    // text grows: what fits a label to its text (plates, text boxes) follows it.
    void ScaleTexts(float scale);
    float textScale() const { return textScale_; }
    // Places the UI for a screen now (the first frame, and tests). Mirrored, every direct child
    // takes the place across the safe area's middle, anchor and all, and nested elements whose
    // MirrorPlace asks for it take the other side of their parent; the rest keep their order.
    void Layout(Vec2 screenSize) { Layout(screenSize, ScreenInsets{}); }
    void Layout(Vec2 screenSize, const ScreenInsets& safe, bool mirrored = false);
    bool mirrored() const { return mirrored_; }

    Vec2 landscapeResolution() const;
    bool landscape() const { return landscape_; }
    Vec2 safeMin() const { return safeMin_; }
    Vec2 safeSize() const { return safeSize_; }
    // Where a point authored for the reference resolution lands on a screen, kept at its
    // offset to `anchor` of the safe area, as Layout places the direct children.
    Vec2 Place(Vec2 authored, Vec2 anchor, Vec2 screenSize, const ScreenInsets& safe) const;

    // The nearest centre to `centre` at which a box of `size` lies inside the last layout's
    // safe area; centred on an axis where it is bigger than the safe area.
    Vec2 KeepInside(Vec2 centre, Vec2 size) const;

    // The canvas on the object or its nearest ancestor with one, or null for world objects.
    static Canvas* Of(const GameObject& obj);

  private:
    struct Placed {
        Ref<Transform> child;
        Vec3 authored;
        Vec2 anchor;
        Ref<LandscapeRect> landscape;
        Ref<TextSizeRect> bigText;
    };
    void Record();
    void GrowFromEdge(Label& l, float k) const;
    static float Fitted(const Label& l, float k);

    std::vector<Placed> placed_;
    std::vector<Ref<LandscapeRect>> nested_;  // below the direct children
    struct Mirrored {
        Ref<Transform> t;
        float unmirrored = 0.0f;  // its local x as placed by anyone but the canvas
        float placed = 0.0f;      // the local x the canvas gave it last
        bool known = false;
    };
    std::vector<Mirrored> mirroredNested_;
    bool mirrored_ = false;
    float textScale_ = 1.0f;
    std::vector<Label*> labels_;  // kept to spare a vector a frame
    std::vector<TextGrow*> grows_;
    std::vector<TextStack*> stacks_;
    bool recorded_ = false;
    bool landscape_ = false;
    Vec2 safeMin_{0, 0};
    Vec2 safeSize_{720, 1280};
};

}  // namespace coil
