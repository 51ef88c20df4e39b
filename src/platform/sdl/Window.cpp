/*
 * Owns an SDL window, its OpenGL context and one gamepad, and turns SDL's event queue into one
 * WindowEvents per poll. Create picks a video driver, tries contexts in order of preference and
 * then starts the renderer; Destroy undoes whatever part of that was reached, so failure paths and
 * the destructor share it. PollEvents remembers held keys, the mouse button and fingers between
 * calls, so that losing focus can still release them. SwapBuffers shows the frame and sleeps first
 * when vsync does not hold the frame cap. Pointer positions leave here in drawable pixels with y
 * pointing up.
 */
#include "platform/sdl/Window.h"

#include <SDL.h>
#include <glad/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/input/KeyNames.h"

namespace coil {

namespace {

// Applied to both axes together as one vector, after they are scaled to -1..1.
constexpr float kStickDeadZone = 0.2f;
// Frames in a row that come faster than the cap before the window stops trusting vsync.
constexpr int kFastFramesBeforePacing = 20;

// Drivers that open "windows" nobody can see.
bool ShowsNothing(const char* driver) {
    // Null counts as showing nothing, which covers SDL having no current driver.
    return driver == nullptr || SDL_strcasecmp(driver, "offscreen") == 0 ||
           SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "evdev") == 0;
}

// SDL's own order of video drivers less those that show nothing. Wayland is left out when
// there is no compositor to ask: its library would print a line of its own on the way.
std::string VisibleDrivers() {
    // Either variable is enough: without WAYLAND_DISPLAY, the client library still looks for a
    // default socket in XDG_RUNTIME_DIR.
    const bool wayland = SDL_getenv("WAYLAND_DISPLAY") != nullptr || SDL_getenv("XDG_RUNTIME_DIR") != nullptr;
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        // ShowsNothing must come first, since it also filters out a null name, which the
        // comparison and the append cannot take.
        if (ShowsNothing(name) || (!wayland && SDL_strcasecmp(name, "wayland") == 0)) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

// Returns a copy, because later SDL calls may overwrite SDL's own buffer.
std::string SdlError() {
    const char* e = SDL_GetError();
    return e != nullptr && e[0] != '\0' ? e : "unknown SDL error";
}

// glad asks for entry points by name through this; a GL context must be current when it runs.
GLADapiproc LoadGlFunction(const char* name) {
    return reinterpret_cast<GLADapiproc>(SDL_GL_GetProcAddress(name));
}

// SDL axes run from -32768 to 32767, so a full negative deflection divides to slightly below -1
// and needs the clamp.
float StickAxis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f, -1.0f,
                      1.0f);
}

// Tab and Shift-Tab move the menu focus whatever the bindings say.
void AddMenuKey(const SDL_Keysym& key, WindowEvents& out) {
    out.menuKeys.push_back((key.mod & KMOD_SHIFT) != 0 ? MenuKey::Previous : MenuKey::Next);
}

// The D-pad moves the menu focus; the buttons go to the bindings.
void AddPadButton(uint8_t button, bool down, WindowEvents& out) {
    // A menu key is a single move with no release, so the D-pad counts on press only, while the
    // three buttons report both press and release. Other buttons are dropped.
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            if (down) out.menuKeys.push_back(MenuKey::Up);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            if (down) out.menuKeys.push_back(MenuKey::Down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            if (down) out.menuKeys.push_back(MenuKey::Left);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            if (down) out.menuKeys.push_back(MenuKey::Right);
            break;
        case SDL_CONTROLLER_BUTTON_A:
            out.controls.push_back({std::string(kPadSouth), down});
            break;
        case SDL_CONTROLLER_BUTTON_B:
            out.controls.push_back({std::string(kPadEast), down});
            break;
        case SDL_CONTROLLER_BUTTON_START:
            out.controls.push_back({std::string(kPadStart), down});
            break;
        default:
            break;
    }
}

}  // namespace

SdlWindow::SdlWindow() = default;

bool SdlWindow::SetFullscreen(bool on) {
    if (window_ == nullptr) return false;
    // Desktop fullscreen covers the screen at its current mode, so no display mode switch takes
    // place; 0 goes back to a window.
    return SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool SdlWindow::Fullscreen() const {
    // The desktop flag includes the plain fullscreen bit, so this test is true for either kind of
    // fullscreen.
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

SdlWindow::~SdlWindow() {
    Destroy();
}

// Has no parent window, and SDL allows it even before initialization, so it can report a failed
// start. `why` is touched only on failure.
bool ShowErrorBox(const char* title, const char* text, std::string& why) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0) return true;
    why = SDL_GetError();
    return false;
}

bool SdlWindow::DisplayAvailable(std::string& why) {
    // Starts video only to see whether it can. SDL counts starts and quits per subsystem, so a
    // window that is already open keeps its video.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = "no display: set DISPLAY or use --headless (SDL: " + SdlError() + ")";
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

void SdlWindow::Destroy() {
    // The order matters: the renderer's GL objects can be freed only while their context is
    // current, and the context goes before its window. Handles are nulled as they go, so a second
    // call does nothing.
    if (context_ != nullptr) {
        SDL_GL_MakeCurrent(window_, context_);
        renderer_.Release();
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (controller_ != nullptr) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        controllerId_ = -1;
    }
    // These flags record which starts succeeded, so that each quit matches one start in SDL's
    // counts.
    if (controllerInitialized_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoInitialized_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    controllerInitialized_ = videoInitialized_ = false;
}

// Makes one window and context of the given kind. On failure it appends the reason to `error` and
// leaves both handles null, so Create can go straight on to the next kind.
bool SdlWindow::TryCreate(const WindowOptions& options, glm::ivec2 size, bool gles, int samples,
                          std::string& error) {
    // Attributes are global and outlive an attempt: without the reset, the forward-compatible flag
    // of a failed desktop GL attempt would carry over into the GLES one.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    if (!gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    const std::string attempt = std::string(gles ? "GLES 3.0" : "GL 3.3 core") +
                                (samples > 0 ? " with " + std::to_string(samples) + "x MSAA" : "");
    // The pixel format, multisampling included, can be fixed when the window is made, so the
    // attributes are set before this and each attempt gets a new window.
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                               size.y, flags);
    if (window_ == nullptr) {
        error += attempt + ": window: " + SdlError() + "; ";
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        error += attempt + ": context: " + SdlError() + "; ";
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    // glad returns 0 when loading fails, which reads as version 0.0 and is refused below like any
    // version that is too old.
    const int version = gles ? gladLoadGLES2(LoadGlFunction) : gladLoadGL(LoadGlFunction);
    const int major = GLAD_VERSION_MAJOR(version), minor = GLAD_VERSION_MINOR(version);
    // For desktop GL the minor version counts only when the major is 3: 3.1 is refused, 4.0
    // passes.
    const bool enough = gles ? major >= 3 : (major > 3 || (major == 3 && minor >= 3));
    if (!enough) {
        error += attempt + ": got version " + std::to_string(major) + "." + std::to_string(minor) + "; ";
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    gles_ = gles;
    int granted = 0;
    // The driver may grant a different sample count from the one asked for, so the granted one is
    // kept.
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &granted);
    msaaSamples_ = samples > 0 ? granted : 0;
    return true;
}

bool SdlWindow::Create(const WindowOptions& options, std::string& error) {
    // Makes a repeated Create start from nothing, with the old window and its subsystems gone.
    Destroy();
    error.clear();
    if (options.width <= 0 || options.height <= 0) {
        error = "window: size must be positive, got " + std::to_string(options.width) + "x" +
                std::to_string(options.height);
        return false;
    }
    // A driver named in SDL_VIDEODRIVER still wins over this list. The tools may fall back to
    // a driver that shows nothing, after every visible one.
    const std::string drivers = options.needsDisplay ? VisibleDrivers() : VisibleDrivers() + ",offscreen";
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
    const int initialized = SDL_InitSubSystem(SDL_INIT_VIDEO);
    // The list is meant for this start alone; left in place, it would also steer later ones, such
    // as DisplayAvailable's.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (initialized != 0) {
        error = "no display: set DISPLAY or use --headless (SDL: " + SdlError() + ")";
        return false;
    }
    videoInitialized_ = true;
    // SDL_VIDEODRIVER can override the list, so the driver that really started is checked as well.
    if (options.needsDisplay && ShowsNothing(SDL_GetCurrentVideoDriver())) {
        const char* driver = SDL_GetCurrentVideoDriver();
        error = std::string("no display: set DISPLAY or use --headless (SDL: the \"") +
                (driver != nullptr ? driver : "?") + "\" video driver shows nothing)";
        Destroy();
        return false;
    }
    // Gamepads are optional: without the subsystem there is simply no rumble or stick.
    controllerInitialized_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

    // Fit the requested shape onto the display, leaving room for the window's frame.
    glm::ivec2 size(options.width, options.height);
    SDL_Rect usable;
    if (options.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // One factor for both sides keeps the shape, and the 1.0 means it only ever shrinks. An
        // 800x1600 request on a usable area of 1600x1000 gives min(1, 1.9, 0.5625), so 450x900. A
        // side that truncates to 0 is raised to 1.
        const float fit = std::min({1.0f, 0.95f * static_cast<float>(usable.w) / static_cast<float>(size.x),
                                    0.9f * static_cast<float>(usable.h) / static_cast<float>(size.y)});
        size = glm::max(glm::ivec2(glm::vec2(size) * fit), glm::ivec2(1));
    }

    // Desktop GL goes before GLES, and multisampling before none. With 4 samples asked for, the
    // order is GL 4x, GL, GLES 4x, GLES; forceGles leaves the last two.
    std::vector<std::pair<bool, int>> attempts;
    for (bool gles : {false, true}) {
        if (!gles && options.forceGles) continue;
        if (options.msaaSamples > 0) attempts.emplace_back(gles, options.msaaSamples);
        attempts.emplace_back(gles, 0);
    }
    // Collects the reasons of failed attempts, which are reported only when none succeeds.
    std::string failures;
    bool created = false;
    for (const auto& [gles, samples] : attempts)
        if ((created = TryCreate(options, size, gles, samples, failures))) break;
    if (!created) {
        error = "window: no usable GL context: " + failures;
        Destroy();
        return false;
    }

    vsync_ = false;
    // -1 asks for adaptive vsync, which shows a late frame at once instead of waiting for the next
    // refresh; where that is refused, plain vsync is tried. vsync_ records only that the driver
    // accepted, and SwapBuffers watches whether it really holds.
    if (options.vsync) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);

    // glGetString can return null, from which a std::string must not be built.
    const auto text = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s != nullptr ? s : "?");
    };
    const char* driver = SDL_GetCurrentVideoDriver();
    glDescription_ =
        std::string(driver != nullptr ? driver : "?") + ": " + text(GL_VERSION) + ", " + text(GL_RENDERER);

    std::string rendererError;
    // Has to follow TryCreate, which leaves the context current, the GL functions loaded and gles_
    // set.
    if (!renderer_.Init(gles_, rendererError)) {
        error = "renderer: " + rendererError;
        Destroy();
        return false;
    }
    quitRequested_ = false;
    softwarePacing_ = !vsync_;
    fastFrames_ = 0;
    // Starting both times at now keeps an earlier window's last swap or deadline out of the pacing
    // of the first frames.
    lastSwap_ = nextDeadline_ = Clock::now();
    return true;
}

// In pixels, which outnumber the window's points on high-density displays; 0x0 without a window.
glm::ivec2 SdlWindow::DrawableSize() const {
    glm::ivec2 size(0, 0);
    if (window_ != nullptr) SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
    return size;
}

// 2880x1800 pixels over 1440x900 points gives 2. A size that is not known yet gives 1, and the
// result stays within 1..8.
float SdlWindow::PixelsPerPoint(glm::ivec2 drawable, glm::ivec2 points) {
    if (drawable.x <= 0 || drawable.y <= 0 || points.x <= 0 || points.y <= 0) return 1.0f;
    // The smaller of the two ratios: a window mid-resize may report one side first.
    const float ratio = std::min(static_cast<float>(drawable.x) / static_cast<float>(points.x),
                                 static_cast<float>(drawable.y) / static_cast<float>(points.y));
    return std::clamp(ratio, 1.0f, 8.0f);
}

float SdlWindow::PixelsPerPoint() const {
    glm::ivec2 points(0, 0);
    if (window_ != nullptr) SDL_GetWindowSize(window_, &points.x, &points.y);
    return PixelsPerPoint(DrawableSize(), points);
}

// SDL gives window points from the top left; the result is pixels from the bottom left. In a
// 400x300 window with 800x600 pixels, (100, 50) becomes (200, 500).
glm::vec2 SdlWindow::MouseToDrawable(int x, int y) const {
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    const glm::ivec2 drawable = DrawableSize();
    const glm::vec2 scale(static_cast<float>(drawable.x) / static_cast<float>(std::max(w, 1)),
                          static_cast<float>(drawable.y) / static_cast<float>(std::max(h, 1)));
    return {static_cast<float>(x) * scale.x,
            static_cast<float>(drawable.y) - static_cast<float>(y) * scale.y};
}

// Sends releases at the last known positions and forgets what was held, so going to the background
// and then losing focus does not release anything twice. A real release that arrives later is
// dropped by PollEvents, because its press is no longer recorded.
void SdlWindow::ReleaseHeldInput(WindowEvents& out) {
    // Keys and pointers released while another window has focus never report it.
    for (const std::string& path : heldKeys_) out.controls.push_back({path, false});
    heldKeys_.clear();
    // The mouse reports as id 0, which a finger might also have; the last field tells mouse from
    // touch.
    if (mouseHeld_) out.pointers.push_back({PointerPhase::Up, mousePosition_, 0, false});
    mouseHeld_ = false;
    for (const auto& [id, position] : fingers_)
        out.pointers.push_back({PointerPhase::Up, position, id, true});
    fingers_.clear();
}

// Empties SDL's queue into `out`, whose earlier contents are cleared. Once a quit is seen,
// quitRequested_ makes this and later calls return false until Create resets it.
bool SdlWindow::PollEvents(WindowEvents& out) {
    out.Clear();
    if (window_ == nullptr) {
        out.quitRequested = true;
        return false;
    }
    const glm::ivec2 drawable = DrawableSize();
    const Uint32 ourWindow = SDL_GetWindowID(window_);
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                out.quitRequested = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                out.backgrounded = true;
                ReleaseHeldInput(out);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                out.foregrounded = true;
                break;
            case SDL_WINDOWEVENT:
                // The queue is shared by all windows of the process, so events of other windows
                // are skipped.
                if (e.window.windowID != ourWindow) break;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    out.focusLost = true;
                    ReleaseHeldInput(out);
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    out.focusGained = true;
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    out.resized = true;
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    out.quitRequested = true;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                const SDL_Scancode code = e.key.keysym.scancode;
                // These fixed keys are taken before the lookup, so the bindings do not see them.
                // The repeat test keeps a held F11 from flipping fullscreen back and forth.
                if (code == SDL_SCANCODE_F11) {
                    if (down && e.key.repeat == 0) out.fullscreenToggled = true;
                } else if (code == SDL_SCANCODE_F3) {
                    if (down && e.key.repeat == 0) out.frameGraphToggled = true;
                } else if (code == SDL_SCANCODE_AC_BACK) {
                    if (down && e.key.repeat == 0) out.backPressed = true;
                } else if (code == SDL_SCANCODE_TAB) {
                    // Repeats are let through here, so holding Tab keeps moving the focus.
                    if (down) AddMenuKey(e.key.keysym, out);
                } else if (const std::optional<KeyName> key = KeyByUsage(static_cast<int>(code))) {
                    // Desktop scancodes are the keys' usage ids.
                    std::string path = KeyPath(key->code);
                    const auto held = std::find(heldKeys_.begin(), heldKeys_.end(), path);
                    // A key first seen through a repeat, having gone down before focus came, is
                    // recorded too, so its release gets reported. Adding may invalidate `held`,
                    // which is used afterwards only for releases, when nothing was added.
                    if (down && held == heldKeys_.end()) heldKeys_.push_back(path);
                    if (!down && held == heldKeys_.end()) break;  // went down while we had no focus
                    if (!down) heldKeys_.erase(held);
                    out.controls.push_back({std::move(path), down, e.key.repeat != 0});
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as finger events; SDL's mouse copies of them would count twice.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mousePosition_ = MouseToDrawable(e.button.x, e.button.y);
                // mouseHeld_ keeps Down and Up paired: a second Down is dropped, and so is an Up
                // after focus loss has already released the button.
                if (e.type == SDL_MOUSEBUTTONDOWN && !mouseHeld_) {
                    mouseHeld_ = true;
                    out.pointers.push_back({PointerPhase::Down, mousePosition_, 0, false});
                } else if (e.type == SDL_MOUSEBUTTONUP && mouseHeld_) {
                    mouseHeld_ = false;
                    out.pointers.push_back({PointerPhase::Up, mousePosition_, 0, false});
                }
                break;
            case SDL_MOUSEMOTION:
                // Movement is reported only while the button is held, so hovering produces no
                // pointer events.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) break;
                mousePosition_ = MouseToDrawable(e.motion.x, e.motion.y);
                out.pointers.push_back({PointerPhase::Move, mousePosition_, 0, false});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The reverse case: finger events that SDL makes from the mouse, which has already
                // reported itself.
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                // Finger positions run 0..1 from the top left. On 800x600 pixels, (0.25, 0.25)
                // becomes (200, 450).
                const glm::vec2 position(e.tfinger.x * static_cast<float>(drawable.x),
                                         (1.0f - e.tfinger.y) * static_cast<float>(drawable.y));
                const int64_t id = e.tfinger.fingerId;
                // Moves and lifts count only for fingers with a recorded Down, so one released by
                // focus loss stays silent until it touches again.
                if (e.type == SDL_FINGERDOWN) {
                    fingers_[id] = position;
                    out.pointers.push_back({PointerPhase::Down, position, id, true});
                } else if (fingers_.count(id) != 0) {
                    const bool up = e.type == SDL_FINGERUP;
                    out.pointers.push_back({up ? PointerPhase::Up : PointerPhase::Move, position, id, true});
                    if (up)
                        fingers_.erase(id);
                    else
                        fingers_[id] = position;
                }
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
                if (controller_ != nullptr && e.cbutton.which == controllerId_)
                    AddPadButton(e.cbutton.button, true, out);
                break;
            case SDL_CONTROLLERBUTTONUP:
                if (controller_ != nullptr && e.cbutton.which == controllerId_)
                    AddPadButton(e.cbutton.button, false, out);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // While one pad is open, others are ignored. Here `which` is a device index, good
                // only for opening; button and removal events carry the instance id, so that is
                // what gets stored for comparing.
                if (controller_ == nullptr && controllerInitialized_) {
                    controller_ = SDL_GameControllerOpen(e.cdevice.which);
                    if (controller_ != nullptr)
                        controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (controller_ != nullptr && e.cdevice.which == controllerId_) {
                    SDL_GameControllerClose(controller_);
                    controller_ = nullptr;
                    controllerId_ = -1;
                }
                break;
            default:
                break;
        }
    }
    if (controller_ != nullptr) {
        // SDL's stick y grows downwards, so it is negated to make up positive, as for pointers.
        const glm::vec2 raw(StickAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX),
                            -StickAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
        out.stickAxes = ApplyStickDeadZone(raw, kStickDeadZone);
    }
    // Read again, since the window may have changed size while the events were handled.
    const glm::ivec2 now = DrawableSize();
    out.drawableWidth = now.x;
    out.drawableHeight = now.y;
    if (out.quitRequested) quitRequested_ = true;
    return !quitRequested_;
}

// Zero or less means no cap. Accepted vsync is trusted afresh, because frames too fast for the old
// cap may suit the new one, and the count of fast frames starts over.
void SdlWindow::SetFrameCap(int fps) {
    frameCap_ = std::max(fps, 0);
    softwarePacing_ = !vsync_;
    fastFrames_ = 0;
    nextDeadline_ = Clock::now();
}

void SdlWindow::SwapBuffers() {
    if (window_ == nullptr) return;
    const auto period =
        frameCap_ > 0
            ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / frameCap_))
            : Clock::duration::zero();
    if (frameCap_ > 0 && softwarePacing_) {
        // Advancing from the last deadline rather than from now lets a late frame be made up by
        // the next. At 100 fps, a deadline 8 ms past skips the sleep but keeps the schedule; one
        // 12 ms past resets it.
        nextDeadline_ += period;
        const Clock::time_point now = Clock::now();
        // After a long stall start afresh instead of rushing frames to catch up.
        if (nextDeadline_ + period < now) nextDeadline_ = now;
        std::this_thread::sleep_until(nextDeadline_);
    }
    SDL_GL_SwapWindow(window_);
    const Clock::time_point swapped = Clock::now();
    // Vsync that the driver accepts but ignores (Xvfb, some compositors) shows as frames that come
    // clearly faster than the cap; from then on the window paces itself.
    if (frameCap_ > 0 && !softwarePacing_) {
        // With a cap of 60 the limit is 15 ms, nine tenths of 16.7 ms. One slower frame sets the
        // count back to 0, so only an unbroken run turns vsync trust off.
        fastFrames_ = swapped - lastSwap_ < period * 9 / 10 ? fastFrames_ + 1 : 0;
        if (fastFrames_ >= kFastFramesBeforePacing) {
            softwarePacing_ = true;
            // The deadline stood still while vsync was trusted, so the schedule begins at this
            // swap.
            nextDeadline_ = swapped;
        }
    }
    // Kept up to date even without a cap, so that a cap set later measures its first frame from a
    // real swap.
    lastSwap_ = swapped;
}

// 0 stands for no window, a failed query or a rate SDL does not know; PaceFor then keeps the
// data's step.
int SdlWindow::RefreshRate() const {
    if (window_ == nullptr) return 0;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) != 0) return 0;
    return mode.refresh_rate;
}

void SdlWindow::Rumble(float low, float high, int milliseconds) {
    if (controller_ == nullptr || milliseconds <= 0) return;
    // Clamped before scaling, because converting a float outside the Uint16 range is undefined.
    // 0.35 becomes 22937.
    const auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    // A new rumble replaces the one still running; strengths do not add up.
    SDL_GameControllerRumble(controller_, motor(low), motor(high), static_cast<Uint32>(milliseconds));
}

// Saves the renderer's pixels at drawable size as a PNG, with `error` set when either the reading
// or the writing fails.
bool SdlWindow::Screenshot(const std::string& path, std::string& error) {
    const glm::ivec2 size = DrawableSize();
    std::vector<uint8_t> rgba;
    if (window_ == nullptr || !renderer_.ReadPixels(size.x, size.y, rgba)) {
        error = "screenshot: could not read the frame back";
        return false;
    }
    // The frame is opaque on screen whatever alpha the framebuffer kept.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // The last argument is the row length in bytes, four per pixel with no padding; stb returns 0
    // on failure.
    if (stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4) == 0) {
        error = "screenshot: could not write " + path;
        return false;
    }
    return true;
}

}  // namespace coil
