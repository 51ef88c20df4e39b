#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"

namespace coil {

namespace {

constexpr float kMinScale = 0.05f;
constexpr float kMinSafeFraction = 0.25f;  // insets never leave less than this of a side

bool Usable(float v) {
    return std::isfinite(v) && v > 0.0f;
}

float Inset(float v) {
    return std::isfinite(v) ? std::max(0.0f, v) : 0.0f;
}

// Shrinks a pair of opposite insets so that they leave at least a fraction of the side.
void FitPair(float& a, float& b, float side) {
    const float most = side * (1.0f - kMinSafeFraction);
    if (a + b <= most) return;
    const float k = most / (a + b);
    a *= k;
    b *= k;
}

}  // namespace

UiLayout UiLayout::Compute(const ScreenMetrics& screen, const UiNeeds& needs, const UiFloors& floors) {
    const Vec2 px(Usable(screen.pixels.x) ? screen.pixels.x : 1.0f,
                  Usable(screen.pixels.y) ? screen.pixels.y : 1.0f);
    const float ratio = Usable(screen.pixelsPerCss) ? screen.pixelsPerCss : 1.0f;

    // Insets in device pixels, never eating the whole screen.
    ScreenInsets in{Inset(screen.safeCss.left) * ratio, Inset(screen.safeCss.bottom) * ratio,
                    Inset(screen.safeCss.right) * ratio, Inset(screen.safeCss.top) * ratio};
    FitPair(in.left, in.right, px.x);
    FitPair(in.bottom, in.top, px.y);

    const Vec2 safe = px - Vec2(in.left + in.right, in.bottom + in.top);
    const float reference = Usable(needs.referenceShortSide) ? needs.referenceShortSide : 720.0f;
    const float referenceLong = Usable(needs.referenceLongSide) ? needs.referenceLongSide : reference;
    // By the short side, so that landscape is not shrunk by its height; but a squarish screen
    // (a tablet) must still hold the reference's long side, or the portrait layout collides.
    float scale = std::min(std::min(safe.x, safe.y) / reference, std::max(safe.x, safe.y) / referenceLong);
    // Readable and tappable beats fitting: a screen too small for the floors keeps the sizes
    // and leaves the UI less room.
    if (Usable(needs.smallestText) && Usable(floors.text))
        scale = std::max(scale, floors.text * ratio / needs.smallestText);
    if (Usable(needs.smallestTarget) && Usable(floors.target))
        scale = std::max(scale, floors.target * ratio / needs.smallestTarget);
    scale = std::max(scale, kMinScale);

    UiLayout out;
    out.scale = scale;
    out.cssPerUi = scale / ratio;
    out.logical = px / scale;
    out.safe = {in.left / scale, in.bottom / scale, in.right / scale, in.top / scale};
    return out;
}

UiNeeds NeedsOf(const Canvas& canvas, float extraTarget) {
    UiNeeds needs;
    needs.referenceShortSide = std::min(canvas.referenceResolution.x, canvas.referenceResolution.y);
    needs.referenceLongSide = std::max(canvas.referenceResolution.x, canvas.referenceResolution.y);
    const GameObject& root = *canvas.gameObject();

    std::vector<Label*> labels;
    root.GetComponentsInChildren(labels, true);
    // At the engine's text size, whether or not the labels have taken it yet.
    const float textScale = Usable(canvas.engine().textScale) ? canvas.engine().textScale : 1.0f;
    for (const Label* l : labels) {
        const float size = l->baseSize() * textScale;
        if (Usable(size) && (needs.smallestText == 0.0f || size < needs.smallestText))
            needs.smallestText = size;
    }

    std::vector<Button*> buttons;
    root.GetComponentsInChildren(buttons, true);
    auto consider = [&needs](float side) {
        if (Usable(side) && (needs.smallestTarget == 0.0f || side < needs.smallestTarget))
            needs.smallestTarget = side;
    };
    for (const Button* b : buttons)
        if (const UiRect* rect = b->gameObject()->GetComponent<UiRect>())
            consider(std::min(rect->size.x, rect->size.y));
    consider(extraTarget);
    return needs;
}

}  // namespace coil
