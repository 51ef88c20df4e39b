#pragma once
// The desktop/phone window: SDL2 window + GL context, input translated to WindowEvents,
// frame pacing, gamepad rumble and screenshots. Owns the GlRenderer that draws into it.
#include <chrono>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/Renderer.h"
#include "platform/host/WindowEvents.h"

struct SDL_Window;
struct _SDL_GameController;

namespace coil {

struct WindowOptions {
    std::string title = "Coil";
    int width = 720;  // screen points; shrunk to fit the display with the aspect kept
    int height = 1280;
    bool fitToDisplay = true;  // false: exactly width x height (hidden windows for screenshots)
    bool hidden = false;
    // True for a window someone is meant to see: SDL's drivers that show nothing (offscreen,
    // dummy), which it falls back to when there is no display, are refused.
    bool needsDisplay = false;
    bool vsync = true;       // adaptive where the driver has it
    int msaaSamples = 4;     // 0 for none; dropped to 0 when the display offers no such format
    bool forceGles = false;  // skip desktop GL and ask for GLES 3.0 straight away
};

// A message box over everything, for what the player must see; waits for its button.
bool ShowErrorBox(const char* title, const char* text, std::string& why);

class SdlWindow {
  public:
    SdlWindow();
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // True when SDL can open its video subsystem here; `why` says what is missing otherwise.
    static bool DisplayAvailable(std::string& why);

    // Opens the window with a GL 3.3 core context (GLES 3.0 if that fails) and readies the renderer.
    bool Create(const WindowOptions& options, std::string& error);

    // Fills `out` (cleared first) with what happened since the last call. False once quit was asked.
    bool PollEvents(WindowEvents& out);

    glm::ivec2 DrawableSize() const;
    // Drawable pixels per window point: 2 on a HiDPI display that scales windows (Wayland's
    // scaled outputs), 1 where the window counts in pixels.
    float PixelsPerPoint() const;
    // The same from two sizes; 1 for sizes that say nothing, and never beyond 8.
    static float PixelsPerPoint(glm::ivec2 drawable, glm::ivec2 points);
    GlRenderer& Renderer() { return renderer_; }

    // Presents the frame, first sleeping as long as the frame cap needs when vsync does not hold it.
    void SwapBuffers();
    void SetFrameCap(int fps);  // 30 or 60 in the game; <= 0 removes the cap
    int FrameCap() const { return frameCap_; }
    // Full screen at the desktop's own resolution: no mode change, so switching is instant.
    bool SetFullscreen(bool on);
    bool Fullscreen() const;

    // The display's refresh rate in Hz, or 0 when SDL does not know it.
    int RefreshRate() const;

    // Runs the first open game controller's motors; a no-op without one. Strengths in [0, 1].
    void Rumble(float low, float high, int milliseconds);

    // Writes the frame last rendered as PNG: call after Render() and before SwapBuffers().
    bool Screenshot(const std::string& path, std::string& error);

    bool IsGles() const { return gles_; }
    int MsaaSamples() const { return msaaSamples_; }
    bool VsyncEnabled() const { return vsync_; }
    const std::string& GlDescription() const {
        return glDescription_;
    }  // "driver: GL version, renderer", for logs

  private:
    void Destroy();
    bool TryCreate(const WindowOptions& options, glm::ivec2 size, bool gles, int samples, std::string& error);
    glm::vec2 MouseToDrawable(int x, int y) const;
    void ReleaseHeldInput(WindowEvents& out);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    _SDL_GameController* controller_ = nullptr;
    int controllerId_ = -1;
    bool videoInitialized_ = false;
    bool controllerInitialized_ = false;
    bool gles_ = false;
    bool vsync_ = false;
    int msaaSamples_ = 0;
    std::string glDescription_;
    GlRenderer renderer_;

    bool quitRequested_ = false;
    bool mouseHeld_ = false;
    glm::vec2 mousePosition_{0, 0};
    std::unordered_map<int64_t, glm::vec2> fingers_;  // touches currently down
    std::vector<std::string> heldKeys_;               // control paths of the keys down now

    using Clock = std::chrono::steady_clock;
    int frameCap_ = 60;
    bool softwarePacing_ = false;
    int fastFrames_ = 0;
    Clock::time_point lastSwap_{};
    Clock::time_point nextDeadline_{};
};

}  // namespace coil
