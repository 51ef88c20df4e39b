#pragma once
// Pausing, for the window loop: Escape or the phone's back button, the on-screen pause button,
// or the window losing focus or the app going to the background pause; a tap resumes. A paused
// game is simply not advanced, so its clock, its fixed steps and any time scale the game set
// for itself stay exactly as they were. Pointer positions are UI pixels from the bottom-left.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/ScreenInsets.h"
#include "platform/render/DrawList.h"
#include "platform/ui/PointerRouter.h"

namespace coil {

class Engine;

class PauseControl {
  public:
    enum class Reason : uint8_t { None, Player, FocusLost, Background };

    void Pause(Reason why);
    void Resume();
    // Escape / back: pauses a running game, resumes a paused one.
    void Toggle();
    bool paused() const { return reason_ != Reason::None; }
    Reason reason() const { return reason_; }

    // Each returns true when the event belongs to the pause control and must not reach the game:
    // every event while paused and a press on the pause button. Only a press that starts while
    // paused resumes, never the lift of a finger that was down when the game paused.
    // `screen` is the UI's size in the same pixels.
    bool PointerDown(Vec2 position, Vec2 screen);
    bool PointerMove(Vec2 position);
    bool PointerUp(Vec2 position, Vec2 screen);
    // The window loop's way in: the event goes to the pause control first and to `router` only
    // when the game may see it; while paused the router lets go of everything it held.
    void Route(PointerRouter& router, PointerPhase change, Vec2 position, Vec2 screen, bool touch,
               int64_t id = 0);

    // Runs one frame of the engine unless paused; true when it ran. The first frame after a
    // resume advances by at most one fixed step, whatever time went by.
    bool Advance(Engine& engine, float realDeltaTime);

    // The pause button and, while paused, the dimmed screen that asks for a tap.
    void AddUi(DrawList& list, Vec2 screen) const;
    // Top left, or top right when mirrored.
    Vec2 ButtonCenter(Vec2 screen) const {
        const float x = mirrored ? screen.x - safe.right - buttonOffset.x : safe.left + buttonOffset.x;
        return {x, screen.y - safe.top + buttonOffset.y};
    }
    bool InButton(Vec2 position, Vec2 screen) const;

    Vec2 buttonOffset{60, -60};  // the button's centre from the safe area's top-left corner
    float buttonSize = 96;       // square; the hit area is the drawn square
    ScreenInsets safe;           // of the screen, in the same pixels
    bool mirrored = false;       // the button in the top right corner (left-handed play)
    // Off while a screen of the game offers its own way on: the button is neither drawn nor
    // hit. Pause and Resume still work (the window losing focus).
    bool buttonShown = true;

    // While paused, a "Settings" button below the prompt: a tap on it calls this and the game
    // stays paused. Without it there is no such button.
    std::function<void()> onSettings;
    Vec2 SettingsButtonCenter(Vec2 screen) const { return {screen.x * 0.5f, screen.y * 0.5f - 220.0f}; }
    bool InSettingsButton(Vec2 position, Vec2 screen) const;
    Vec2 settingsButtonSize{400, 112};

    // The words the paused screen shows, handed in by the game (its texts are its data).
    struct Words {
        std::string paused, resume, settings;
    };
    Words words;

  private:
    // What the pointer that is down now belongs to.
    enum class Press : uint8_t { Game, Button, ResumeTap, Settings };

    Reason reason_ = Reason::None;
    Press press_ = Press::Game;
    bool justResumed_ = false;
};

}  // namespace coil
