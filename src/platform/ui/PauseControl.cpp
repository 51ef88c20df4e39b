/*
 * Decides whether the engine advances and who gets each pointer event. Route offers an event to
 * the pause control and passes on what it does not claim; a press is remembered from down to up,
 * so the lift is judged by where the press began. Advance skips the engine's frame while paused,
 * and AddUi draws the button and the paused screen from the same state.
 */
#include "platform/ui/PauseControl.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace coil {

namespace {

constexpr Color kPausedDim{0.02f, 0.03f, 0.06f, 0.8f};
constexpr Color kPausedPanel{0.07f, 0.08f, 0.12f, 0.96f};

}  // namespace

void PauseControl::Pause(Reason why) {
    // None would mean running, so it is no reason to pause. When already paused the first reason
    // stays.
    if (why == Reason::None) return;
    // A press under way stays as it is: its lift is not the tap that resumes.
    if (!paused()) reason_ = why;
}

void PauseControl::Resume() {
    if (!paused()) return;
    reason_ = Reason::None;
    justResumed_ = true;
}

void PauseControl::Toggle() {
    if (paused())
        Resume();
    else
        Pause(Reason::Player);
}

bool PauseControl::InButton(Vec2 p, Vec2 screen) const {
    if (!buttonShown) return false;
    const Vec2 d = glm::abs(p - ButtonCenter(screen));
    return d.x <= buttonSize * 0.5f && d.y <= buttonSize * 0.5f;
}

bool PauseControl::InSettingsButton(Vec2 p, Vec2 screen) const {
    // An empty callback means no button, which also keeps PointerUp from calling an empty
    // function.
    if (!onSettings) return false;
    const Vec2 d = glm::abs(p - SettingsButtonCenter(screen));
    return d.x <= settingsButtonSize.x * 0.5f && d.y <= settingsButtonSize.y * 0.5f;
}

bool PauseControl::PointerDown(Vec2 position, Vec2 screen) {
    if (paused()) {
        // While paused, a press anywhere but on the settings button is a resume tap, the pause
        // button included.
        press_ = InSettingsButton(position, screen) ? Press::Settings : Press::ResumeTap;
        return true;
    }
    press_ = InButton(position, screen) ? Press::Button : Press::Game;
    return press_ != Press::Game;
}

bool PauseControl::PointerMove(Vec2) {
    return paused() || press_ != Press::Game;
}

bool PauseControl::PointerUp(Vec2 position, Vec2 screen) {
    // Cleared before acting, so the next press starts afresh whatever this one leads to.
    const Press press = press_;
    press_ = Press::Game;
    switch (press) {
        case Press::ResumeTap:
            Resume();
            // Claimed even though the game is running again by now, so it never sees the lift of a
            // press it was not given.
            return true;
        case Press::Settings:
            if (InSettingsButton(position, screen)) onSettings();
            return true;
        case Press::Button:
            // Like any button: down and up on it. Sliding off lets it go.
            if (InButton(position, screen)) Pause(Reason::Player);
            return true;
        case Press::Game:
            break;
    }
    // Reached by a press that began in the game: if the game was paused meanwhile, the lift is
    // swallowed and does not resume.
    return paused();
}

void PauseControl::Route(PointerRouter& router, PointerPhase change, Vec2 position, Vec2 screen, bool touch,
                         int64_t id) {
    bool mine = false;
    switch (change) {
        case PointerPhase::Down:
            mine = PointerDown(position, screen);
            break;
        case PointerPhase::Move:
            mine = PointerMove(position);
            break;
        case PointerPhase::Up:
            mine = PointerUp(position, screen);
            break;
    }
    if (!mine) router.Pointer(change, position, touch, id);
    // Checked after the event was handled, so the very event that pauses the game also makes the
    // router let go.
    if (paused()) router.Cancel();
}

bool PauseControl::Advance(Engine& engine, float realDeltaTime) {
    if (paused()) return false;
    float dt = realDeltaTime;
    if (justResumed_) {
        justResumed_ = false;
        // Real time may have piled up during the pause. With a fixed step of 0.02, a gap of 30
        // seconds becomes 0.02, while 0.016 stays as it is.
        dt = std::min(dt, engine.time().fixedDeltaTime);
    }
    engine.Frame(dt);
    return true;
}

// Later shapes are meant to cover earlier ones: the dim first, then the panel and its words, and
// the pause button last.
void PauseControl::AddUi(DrawList& list, Vec2 screen) const {
    const Vec2 c = ButtonCenter(screen);
    const float s = buttonSize;
    const Color ink{1, 1, 1, 0.92f};
    if (paused()) {
        // The world stays in sight, dimmed; the words stand on a panel of their own so that
        // nothing bright passing under them (the player's snake) draws through.
        list.AddRect({screen * 0.5f, screen, kPausedDim, 1.0f, 0.0f, false});
        list.AddRect({screen * 0.5f + Vec2(0, 8), {440, 250}, kPausedPanel, 1.0f, 36.0f, false});
        list.AddText({screen * 0.5f + Vec2(0, 48), 72, words.paused, {1, 1, 1, 1}, TextAlign::Center});
        list.AddText(
            {screen * 0.5f - Vec2(0, 40), 36, words.resume, {0.85f, 0.88f, 0.95f, 1}, TextAlign::Center});
        if (onSettings) {
            const Vec2 at = SettingsButtonCenter(screen);
            list.AddRect({at, settingsButtonSize, {0.16f, 0.19f, 0.26f, 0.95f}, 1.0f, 28.0f, false});
            list.AddText({at, 44, words.settings, {1, 1, 1, 1}, TextAlign::Center});
        }
    }
    if (!buttonShown) return;
    list.AddRect({c, Vec2(s), {0.05f, 0.06f, 0.1f, 0.45f}, 1.0f, s * 0.22f, false});
    if (!paused()) {
        // For a button of 96 the bars are about 13.4 wide with their centres 13.4 to either side,
        // which leaves a gap as wide as one bar.
        const Vec2 bar(s * 0.14f, s * 0.42f);
        list.AddRect({c - Vec2(s * 0.14f, 0), bar, ink, 1.0f, s * 0.04f, false});
        list.AddRect({c + Vec2(s * 0.14f, 0), bar, ink, 1.0f, s * 0.04f, false});
        return;
    }
    // A play mark of bars narrowing to the right: the UI has no triangles.
    constexpr int kSteps = 8;
    const float height = s * 0.46f, width = s * 0.4f;
    for (int i = 0; i < kSteps; ++i) {
        // The middle of each step, from 1/16 to 15/16, so the heights fall from about 94% to 6%
        // and no bar is empty.
        const float u = (static_cast<float>(i) + 0.5f) / kSteps;
        const Vec2 at(c.x - width * 0.4f + u * width, c.y);
        // The extra half pixel makes neighbouring bars overlap, so no seams show between them.
        list.AddRect({at, Vec2(width / kSteps + 0.5f, height * (1.0f - u)), ink, 1.0f, 0.0f, false});
    }
}

}  // namespace coil
