#pragma once
// What one frame asks the renderer to draw. Filled from the scene by the game's
// view code, consumed by a back end (OpenGL, or nothing when headless).
// World frame: x right, y up, z forward (left-handed); the back end converts.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/core/Color.h"

namespace coil {

struct CameraView {
    glm::vec3 position{0, 10, -10};
    glm::quat rotation{1, 0, 0, 0};  // world rotation; forward is +z of this rotation
    float verticalFovDegrees = 60.0f;
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
};

// A round part (snake segment, head, food, particle) drawn as a shaded sphere.
struct SphereItem {
    glm::vec3 center;
    float radius;
    Color color;
};

// An oriented box (ground tile, wall, tooth, the bars of an arrow).
struct BoxItem {
    glm::vec3 center;
    glm::quat rotation;
    glm::vec3 size;  // full size along the box's own axes
    Color color;
    float gridSpacing = 0.0f;  // > 0: faint lines on its upward faces every this many world units
};

// Text lying in the world (a name label): drawn on the plane of `rotation`'s x/y axes.
struct WorldTextItem {
    glm::vec3 position;  // centre of the text
    glm::quat rotation;
    float height;  // world units of one line
    std::string text;
    Color color;
};

enum class TextAlign : uint8_t { Left, Center, Right };

// Screen-space overlay, pixels from the bottom-left corner.
struct UiRectItem {
    glm::vec2 position;  // centre
    glm::vec2 size;
    Color color;
    float fillAmount = 1.0f;  // horizontal fill from the left, 0..1
    float cornerRadius = 0.0f;
    bool circle = false;    // draw as a filled circle (joystick)
    float ring = 0.0f;      // > 0: only the outline of the circle, this many pixels thick
    bool triangle = false;  // a triangle filling the rect, its tip at the top centre
};

struct UiTextItem {
    glm::vec2 position;  // anchor point; see align
    float pixelHeight;
    std::string text;  // plain text; colour comes from `color`
    Color color;
    TextAlign align = TextAlign::Center;
};

// What a list may show beyond the game itself; fewer effects draw faster (QualityStep).
struct DrawEffects {
    bool glow = true;         // halos behind highlighted round parts
    bool particles = true;    // bursts of food and death
    bool fadedLabels = true;  // world labels faded out of the way; without, they are left out
    bool operator==(const DrawEffects&) const = default;
};

struct DrawList {
    Color clearColor{0.10f, 0.12f, 0.16f, 1};
    DrawEffects effects;  // read by the list's building; kept by Clear, as the clear colour is
    CameraView camera;
    std::vector<BoxItem> boxes;
    std::vector<SphereItem> spheres;
    // Soft halos behind round parts (a highlighted snake): over the ground, under every part.
    std::vector<SphereItem> glows;
    std::vector<WorldTextItem> worldTexts;
    // UI is drawn in order: rects and texts interleave by `layer` index into this list.
    struct UiItem {
        bool isText;
        UiRectItem rect;
        UiTextItem text;
    };
    std::vector<UiItem> ui;

    void Clear() {
        boxes.clear();
        spheres.clear();
        glows.clear();
        worldTexts.clear();
        ui.clear();
    }
    void AddRect(const UiRectItem& r) { ui.push_back({false, r, {}}); }
    void AddText(const UiTextItem& t) { ui.push_back({true, {}, t}); }
};

// A back end that draws a DrawList into a framebuffer of the given pixel size.
class IRenderer {
  public:
    virtual ~IRenderer() = default;
    virtual void Render(const DrawList& list, int pixelWidth, int pixelHeight) = 0;
    // Reads the last rendered frame back as RGBA rows, top row first.
    virtual bool ReadPixels(int pixelWidth, int pixelHeight, std::vector<uint8_t>& rgba) = 0;
};

}  // namespace coil
