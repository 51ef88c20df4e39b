#pragma once
// How big the UI is drawn on a screen: the authored UI is scaled from the short side of the
// screen's safe area, then raised where its smallest text or touch target would fall below the
// floors a finger and an eye need. Pure arithmetic, so every screen size is tested headless.
#include "platform/core/Math.h"
#include "platform/core/ScreenInsets.h"

namespace coil {

class Canvas;

struct ScreenMetrics {
    Vec2 pixels{720, 1280};     // drawable size in device pixels
    float pixelsPerCss = 1.0f;  // devicePixelRatio in a browser, 1 in a desktop window
    ScreenInsets safeCss;       // safe-area insets in CSS pixels
};

// Least sizes on screen, in CSS pixels.
struct UiFloors {
    float text = 12.0f;
    float target = 48.0f;
    static UiFloors DesktopWindow() { return {12.0f, 48.0f}; }
    static UiFloors PhonePage() { return {14.0f, 48.0f}; }
};

// What the authored UI asks for, in UI pixels.
struct UiNeeds {
    float referenceShortSide = 720.0f;  // the short side the UI is authored for
    float smallestText = 0.0f;          // 0: no text
    float smallestTarget = 0.0f;        // the smaller side of the smallest button; 0: none
    float referenceLongSide = 1280.0f;  // the long side the UI is authored for
};

struct UiLayout {
    float scale = 1.0f;       // device pixels per UI pixel
    float cssPerUi = 1.0f;    // CSS pixels per UI pixel
    Vec2 logical{720, 1280};  // the whole screen in UI pixels (Engine::screenSize)
    ScreenInsets safe;        // the safe-area insets in UI pixels
    Vec2 safeMin() const { return safe.min(); }
    Vec2 safeMax() const { return safe.max(logical); }
    Vec2 safeSize() const { return safeMax() - safeMin(); }
    bool landscape() const { return safeSize().x > safeSize().y; }

    // Sizes that are not finite or not positive count as absent; insets shrink so that at
    // least a quarter of each side stays safe.
    static UiLayout Compute(const ScreenMetrics& screen, const UiNeeds& needs, const UiFloors& floors);
};

// The smallest text and touch target under the canvas, active or not; `extraTarget` adds a
// control drawn outside it (the pause button). Sizes are authored ones, before any tween.
UiNeeds NeedsOf(const Canvas& canvas, float extraTarget = 0.0f);

}  // namespace coil
