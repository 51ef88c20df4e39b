#pragma once
// The browser window: a canvas that fills the page with a WebGL 2 context, input from the
// page's touch, mouse, keyboard and gamepad events translated to WindowEvents, and the
// canvas kept at the page's size times the device pixel ratio (rotation, zoom, resizes).
// Owns the GlRenderer that draws into it. Built with emscripten's html5 API only.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/Renderer.h"
#include "platform/host/WindowEvents.h"

namespace coil {

struct WebWindowOptions {
    std::string canvas = "#canvas";  // CSS selector of the canvas element
    bool antialias = true;
    // Sharper than 3 costs fill rate no phone screen shows.
    float maxPixelRatio = 3.0f;
};

class WebWindow {
  public:
    WebWindow() = default;
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // Creates the WebGL 2 context and readies the renderer; false with the reason when the
    // browser cannot (no WebGL 2, context refused, shaders rejected).
    bool Create(const WebWindowOptions& options, std::string& error);

    // Fills `out` (cleared first) with what happened since the last call and resizes the canvas
    // to its CSS size times the pixel ratio when either changed.
    void PollEvents(WindowEvents& out);

    glm::ivec2 DrawableSize() const { return drawable_; }
    glm::vec2 CssSize() const { return css_; }
    float PixelRatio() const { return pixelRatio_; }
    GlRenderer& Renderer() { return renderer_; }
    bool ContextLost() const;

  private:
    // The page's event callbacks, kept out of this header with the emscripten types they take.
    struct Handlers;
    friend struct Handlers;

    void FitCanvas(WindowEvents& out);
    glm::vec2 ToDrawable(double cssX, double cssY) const;
    void ReleaseHeldInput();
    glm::vec2 GamepadAxes() const;
    // The first pad's buttons that went down since the last poll, as menu keys.
    void GamepadButtons(WindowEvents& out);

    WebWindowOptions options_;
    intptr_t context_ = 0;
    GlRenderer renderer_;
    glm::ivec2 drawable_{1, 1};
    glm::vec2 css_{1, 1};
    float pixelRatio_ = 1.0f;
    // Reading the canvas's size makes the browser measure the page: done when the page says it
    // changed, and every kFitEvery polls for a change no event told of.
    static constexpr int kFitEvery = 30;
    bool fitDue_ = true;
    int sinceFit_ = 0;

    // Filled by the page's event callbacks between two polls.
    WindowEvents pending_;
    bool mouseHeld_ = false;
    glm::vec2 mousePosition_{0, 0};
    double lastTouchTime_ = -1e9;  // ms; mouse events copied from a touch are dropped
    std::unordered_map<int64_t, glm::vec2> fingers_;
    std::vector<std::string> heldKeys_;  // control paths of the keys down now
    uint32_t padHeld_ = 0;               // one bit per button of the standard layout, as last polled
};

}  // namespace coil
