/*
 * Turns browser callbacks into one batch of events per poll and keeps a WebGL 2 canvas matched to
 * its CSS size. The callbacks run between polls and put input into pending_, or just mark a size
 * check as due; PollEvents then hands the batch over, refits the canvas if needed and samples the
 * gamepad directly. Held keys, fingers and the mouse button are tracked so that losing focus,
 * visibility or the context can release them. Create must succeed before polling is useful, since
 * it makes the context, sizes the canvas, readies the renderer and registers the callbacks, in
 * that order.
 */
#include "platform/web/WebWindow.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/em_js.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/input/KeyNames.h"

namespace coil {

namespace {

// html5's mouse events give positions on their target; window-wide ones need the canvas's place.
// JavaScript inside: clang-format would split its operators.
// clang-format off
EM_JS(double, coil_canvas_offset, (const char* selector, int left), {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return 0;
    var r = canvas.getBoundingClientRect();
    return left ? r.left : r.top;
});
// clang-format on

constexpr float kStickDeadZone = 0.2f;
// Browsers follow a touch with copies of it as mouse events unless told not to; any that
// slip through (older browsers, a missed preventDefault) would count the finger twice.
constexpr double kMouseAfterTouchMs = 800.0;

bool Is(const char* code, const char* name) {
    return std::strcmp(code, name) == 0;
}

}  // namespace

// Callbacks find their window through the user pointer given at registration. Returning EM_TRUE
// suppresses the browser's default action for the event; EM_FALSE leaves it alone.
struct WebWindow::Handlers {
    static EM_BOOL Touch(int type, const EmscriptenTouchEvent* e, void* user) {
        auto& w = *static_cast<WebWindow*>(user);
        // Noted for touch ends as well, so the mouse stays muted for 800 ms after the finger
        // lifts: a last touch event at 5000 ms drops mouse events stamped before 5800.
        w.lastTouchTime_ = e->timestamp;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The list also carries fingers that merely rest on the screen; without this check one
            // moving finger would queue moves for the others too.
            if (!t.isChanged) continue;
            const int64_t id = t.identifier;
            const glm::vec2 p = w.ToDrawable(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                w.fingers_[id] = p;
                w.pending_.pointers.push_back({PointerPhase::Down, p, id, true});
            } else if (w.fingers_.count(id) != 0) {
                // Reached only by a finger still in fingers_. One that ReleaseHeldInput already
                // let go is no longer there, so its late move or end is ignored and no second Up
                // follows.
                const bool up = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
                w.pending_.pointers.push_back({up ? PointerPhase::Up : PointerPhase::Move, p, id, true});
                if (up)
                    w.fingers_.erase(id);
                else
                    w.fingers_[id] = p;
            }
        }
        return EM_TRUE;  // no scrolling, zooming or copied mouse events
    }

    static EM_BOOL Mouse(int type, const EmscriptenMouseEvent* e, void* user) {
        auto& w = *static_cast<WebWindow*>(user);
        // A plain move reports button 0, just like the left button, so this test drops the other
        // buttons' presses and releases but lets moves through.
        if (e->timestamp - w.lastTouchTime_ < kMouseAfterTouchMs || e->button != 0) return EM_FALSE;
        // Move and up are watched on the whole window, so positions are taken from the page.
        double x = 0, y = 0;
        // The press is registered on the canvas, so its target position is already relative to the
        // canvas.
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            x = static_cast<double>(e->targetX);
            y = static_cast<double>(e->targetY);
        } else {
            const char* canvas = w.options_.canvas.c_str();
            x = static_cast<double>(e->clientX) - coil_canvas_offset(canvas, 1);
            y = static_cast<double>(e->clientY) - coil_canvas_offset(canvas, 0);
        }
        const glm::vec2 p = w.ToDrawable(x, y);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && !w.mouseHeld_) {
            w.mouseHeld_ = true;
            w.mousePosition_ = p;
            w.pending_.pointers.push_back({PointerPhase::Down, p, 0, false});
            return EM_TRUE;
        }
        // Hovering is not reported, and a release whose press began outside the canvas is dropped.
        // A second press while the button is held passes this test and is queued as a Move, so a
        // Down is never doubled.
        if (!w.mouseHeld_) return EM_FALSE;
        w.mousePosition_ = p;
        if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
            w.mouseHeld_ = false;
            w.pending_.pointers.push_back({PointerPhase::Up, p, 0, false});
        } else {
            w.pending_.pointers.push_back({PointerPhase::Move, p, 0, false});
        }
        return EM_TRUE;
    }

    static EM_BOOL Key(int type, const EmscriptenKeyboardEvent* e, void* user) {
        auto& w = *static_cast<WebWindow*>(user);
        const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        const char* c = e->code;
        if (Is(c, "Tab")) {
            // Key repeat is let through here, so holding Tab keeps stepping through the menu.
            if (down) w.pending_.menuKeys.push_back(e->shiftKey ? MenuKey::Previous : MenuKey::Next);
            return EM_TRUE;  // the canvas keeps the focus
        }
        if (Is(e->key, "GoBack") || Is(e->key, "BrowserBack")) {
            if (down && !e->repeat) w.pending_.backPressed = true;
            return EM_TRUE;
        }
        // With Ctrl, Alt or Meta, and for keys no binding can name, the browser keeps its meaning.
        const std::optional<KeyName> key = KeyByCode(c);
        if (!key || e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
        std::string path = KeyPath(key->code);
        const auto held = std::find(w.heldKeys_.begin(), w.heldKeys_.end(), path);
        // Auto-repeat finds the path already listed: it is not stored twice, but the event is
        // still queued below with its repeat flag set.
        if (down && held == w.heldKeys_.end()) w.heldKeys_.push_back(path);
        // A release without a recorded press, for example after a blur already released the key,
        // is swallowed so that the bindings do not see it twice.
        if (!down && held == w.heldKeys_.end()) return EM_TRUE;
        if (!down) w.heldKeys_.erase(held);
        w.pending_.controls.push_back({std::move(path), down, e->repeat != 0});
        return EM_TRUE;
    }

    static EM_BOOL Focus(int type, const EmscriptenFocusEvent*, void* user) {
        auto& w = *static_cast<WebWindow*>(user);
        if (type == EMSCRIPTEN_EVENT_BLUR) {
            w.pending_.focusLost = true;
            w.ReleaseHeldInput();
        } else {
            w.pending_.focusGained = true;
        }
        return EM_FALSE;
    }

    static EM_BOOL Resize(int, const EmscriptenUiEvent*, void* user) {
        // Just marks the work; the next PollEvents measures the page, so a burst of resize events
        // costs one fit.
        static_cast<WebWindow*>(user)->fitDue_ = true;
        return EM_FALSE;
    }

    static EM_BOOL Fullscreen(int, const EmscriptenFullscreenChangeEvent*, void* user) {
        static_cast<WebWindow*>(user)->fitDue_ = true;
        return EM_FALSE;
    }

    static EM_BOOL Visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
        auto& w = *static_cast<WebWindow*>(user);
        w.fitDue_ = true;
        if (e->hidden) {
            w.pending_.backgrounded = true;
            w.ReleaseHeldInput();
        } else {
            w.pending_.foregrounded = true;
        }
        return EM_FALSE;
    }

    static EM_BOOL ContextLost(int, const void*, void* user) {
        static_cast<WebWindow*>(user)->ReleaseHeldInput();
        return EM_TRUE;  // asks the browser to restore the context later
    }

    static EM_BOOL ContextRestored(int, const void*, void* user) {
        auto& w = *static_cast<WebWindow*>(user);
        // The old GPU objects died with the old context: forget them, then build anew.
        w.renderer_.Release();
        // glGetError clears one flag per call, so it is repeated until none is left over from
        // before the rebuild.
        while (glGetError() != GL_NO_ERROR) {
        }
        std::string error;
        if (!w.renderer_.Init(true, error))
            std::fprintf(stderr, "coil: WebGL context back, renderer not: %s\n", error.c_str());
        return EM_TRUE;
    }
};

// Listeners go first because they hold a pointer to this window. The call removes those registered
// through the html5 API for the whole page, not just this window's. The renderer is released while
// its context still exists.
WebWindow::~WebWindow() {
    emscripten_html5_remove_all_event_listeners();
    if (context_ != 0) {
        renderer_.Release();
        emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
    }
}

// Each failure returns before any callback is registered. If the renderer fails, context_ stays
// set and the destructor frees it.
bool WebWindow::Create(const WebWindowOptions& options, std::string& error) {
    // Copied because the canvas selector is needed again by later fits and mouse events.
    options_ = options;
    const char* canvas = options_.canvas.c_str();

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = options_.antialias ? EM_TRUE : EM_FALSE;
    attributes.premultipliedAlpha = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    attributes.enableExtensionsByDefault = EM_FALSE;  // the renderer needs none beyond WebGL 2
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0) {
        error = "this browser offers no WebGL 2 context (error " + std::to_string(context) +
                "); try a current Chrome, Firefox or Safari";
        return false;
    }
    context_ = static_cast<intptr_t>(context);
    emscripten_webgl_make_context_current(context);

    // The first fit gives the renderer a sized canvas; its resized flag has no reader yet.
    WindowEvents ignored;
    FitCanvas(ignored);
    if (!renderer_.Init(true, error)) {
        error = "WebGL 2 renderer: " + error;
        return false;
    }

    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, Handlers::Touch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, Handlers::Touch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, Handlers::Touch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, Handlers::Touch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, Handlers::Mouse);
    // Watching the window instead of the canvas keeps a drag alive, and its release noticed, when
    // the mouse leaves the canvas.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Handlers::Mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Handlers::Mouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Handlers::Key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Handlers::Key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Handlers::Focus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Handlers::Focus);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, Handlers::Visibility);
    // Rotation, zoom and a window's resize all come as the window's resize.
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, Handlers::Resize);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE,
                                             Handlers::Fullscreen);
    emscripten_set_webglcontextlost_callback(canvas, this, EM_TRUE, Handlers::ContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, this, EM_TRUE, Handlers::ContextRestored);
    return true;
}

bool WebWindow::ContextLost() const {
    // A window whose Create has not succeeded in getting a context also counts as lost.
    return context_ == 0 ||
           emscripten_is_webgl_context_lost(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

// Sizes the drawing buffer to CSS size times pixel ratio. With the default limit of 3, a 390x844
// canvas at ratio 3.5 gets 1170x2532 pixels.
void WebWindow::FitCanvas(WindowEvents& out) {
    const char* canvas = options_.canvas.c_str();
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(canvas, &cssWidth, &cssHeight);
    // A canvas that is not laid out measures 0; the floor of 1 keeps ToDrawable from dividing by
    // zero.
    cssWidth = std::max(cssWidth, 1.0);
    cssHeight = std::max(cssHeight, 1.0);
    // std::clamp needs its bounds in order, so maxPixelRatio must not be below 0.5.
    const double ratio =
        std::clamp(emscripten_get_device_pixel_ratio(), 0.5, static_cast<double>(options_.maxPixelRatio));
    const glm::ivec2 wanted(std::max(1, static_cast<int>(std::lround(cssWidth * ratio))),
                            std::max(1, static_cast<int>(std::lround(cssHeight * ratio))));
    glm::ivec2 current(0, 0);
    emscripten_get_canvas_element_size(canvas, &current.x, &current.y);
    // Setting a canvas's size clears it even when the value is the same, so it is set only on a
    // difference.
    if (current != wanted) emscripten_set_canvas_element_size(canvas, wanted.x, wanted.y);
    const glm::vec2 css(static_cast<float>(cssWidth), static_cast<float>(cssHeight));
    // CSS size is compared too, because zoom can change it alone: 800 wide at ratio 1 and 400 at
    // ratio 2 both give 800 pixels.
    if (wanted != drawable_ || css != css_) out.resized = true;
    drawable_ = wanted;
    css_ = css;
    pixelRatio_ = static_cast<float>(ratio);
}

// Scales CSS pixels to device pixels and flips y, since the page counts down from the top and the
// result counts up from the bottom. With 390x844 CSS and 1170x2532 drawable, (100, 200) becomes
// (300, 1932).
glm::vec2 WebWindow::ToDrawable(double cssX, double cssY) const {
    const double sx = static_cast<double>(drawable_.x) / static_cast<double>(css_.x);
    const double sy = static_cast<double>(drawable_.y) / static_cast<double>(css_.y);
    return {static_cast<float>(cssX * sx), static_cast<float>(static_cast<double>(drawable_.y) - cssY * sy)};
}

// Queues releases in pending_ for the next poll, with pointers at their last known positions, then
// forgets them so that late real releases find nothing to end.
void WebWindow::ReleaseHeldInput() {
    // Keys and fingers let go while the page is hidden never report it.
    for (const std::string& path : heldKeys_) pending_.controls.push_back({path, false});
    heldKeys_.clear();
    if (mouseHeld_) pending_.pointers.push_back({PointerPhase::Up, mousePosition_, 0, false});
    mouseHeld_ = false;
    for (const auto& [id, position] : fingers_)
        pending_.pointers.push_back({PointerPhase::Up, position, id, true});
    fingers_.clear();
}

glm::vec2 WebWindow::GamepadAxes() const {
    // Pad status is read from this snapshot, so sampling must come first.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return {0, 0};
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected ||
            pad.numAxes < 2)
            continue;
        // The browser reports stick up as negative; negating makes up positive, so a stick pushed
        // fully up gives y = 1 before the dead zone.
        const glm::vec2 raw(static_cast<float>(pad.axis[0]), -static_cast<float>(pad.axis[1]));
        return ApplyStickDeadZone(raw, kStickDeadZone);
    }
    return {0, 0};
}

void WebWindow::GamepadButtons(WindowEvents& out) {
    // Standard layout: 0 A, 1 B, 9 Start, 12..15 the D-pad up, down, left, right.
    uint32_t held = 0;
    // If sampling fails or no pad is connected, held stays 0, so buttons down at the last poll are
    // reported as released when a pad is unplugged.
    if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
        const int count = emscripten_get_num_gamepads();
        for (int i = 0; i < count; ++i) {
            EmscriptenGamepadEvent pad;
            if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected)
                continue;
            for (int b = 0; b < pad.numButtons && b < 16; ++b)
                if (pad.digitalButton[b]) held |= 1u << b;
            // The first connected pad alone is read, even when it has no button down.
            break;
        }
    }
    // Compares two polls bit by bit: with 0 and 1 held before and 1 and 2 held now, 2 is pressed
    // and 0 released. A press and release between two polls goes unnoticed.
    const uint32_t pressed = held & ~padHeld_, released = padHeld_ & ~held;
    padHeld_ = held;
    const auto went = [&](int b) { return (pressed & (1u << b)) != 0; };
    // The D-pad gives one menu step per press, with no repeat while held.
    if (went(12)) out.menuKeys.push_back(MenuKey::Up);
    if (went(13)) out.menuKeys.push_back(MenuKey::Down);
    if (went(14)) out.menuKeys.push_back(MenuKey::Left);
    if (went(15)) out.menuKeys.push_back(MenuKey::Right);
    // The buttons go to the bindings.
    const std::pair<int, std::string_view> buttons[] = {{0, kPadSouth}, {1, kPadEast}, {9, kPadStart}};
    for (const auto& [b, path] : buttons) {
        if (went(b)) out.controls.push_back({std::string(path), true});
        if ((released & (1u << b)) != 0) out.controls.push_back({std::string(path), false});
    }
}

// Pointer positions in the batch were converted with the canvas size in force when they arrived,
// before any refit below.
void WebWindow::PollEvents(WindowEvents& out) {
    out.Clear();
    // Swapping with the freshly cleared lists moves the events without copying. Fields are handed
    // over one by one, so a new one filled by callbacks must be added here or Clear would discard
    // it.
    std::swap(out.pointers, pending_.pointers);
    std::swap(out.menuKeys, pending_.menuKeys);
    std::swap(out.controls, pending_.controls);
    out.backPressed = pending_.backPressed;
    out.focusLost = pending_.focusLost;
    out.focusGained = pending_.focusGained;
    out.backgrounded = pending_.backgrounded;
    out.foregrounded = pending_.foregrounded;
    pending_.Clear();
    // A due fit also restarts the count, so the periodic check comes 30 polls after the latest fit
    // of either kind.
    if (fitDue_ || ++sinceFit_ >= kFitEvery) {
        fitDue_ = false;
        sinceFit_ = 0;
        FitCanvas(out);
    }
    out.drawableWidth = drawable_.x;
    out.drawableHeight = drawable_.y;
    out.stickAxes = GamepadAxes();
    GamepadButtons(out);
}

}  // namespace coil
