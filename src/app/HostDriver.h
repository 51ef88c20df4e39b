#pragma once
// The one host loop every way of running the game shares: the desktop window, the browser
// page, headless runs, the screenshot and bench tools and the soak. Back ends only turn their
// events into WindowEvents and present what BuildFrame lists.
//
// Time: the host adds up real time and runs the engine in whole steps of the game data's
// fixedDeltaTime, one engine frame per step (a few at most per displayed frame; long gaps are
// dropped), so a seed and a steering give the same game on every display and in headless
// runs. What falls between steps is drawn by interpolating the last two steps' poses.
//
// Input: pointer events wait in a queue and, with the key and pad axes, reach the game once
// per engine frame, just before it, as a StepInput; `onStep` sees each as the player gave it.
// Once it went in (and any aid's doing), the step's input as the game gets it (the stick's
// axes, the buttons tapped, the frame's time) is what a run's record keeps (`Record`), and
// what playback hands back in place of the player's (`Feed`): every host and mode records and
// plays back through this one step. While the game is halted (paused, settings open)
// pointers go straight to the host's own controls and are not part of any step.
//
// Keys and pad buttons reach the game through its bindings (GameControls): the back end's raw
// controls become the steering axes, menu keys and back before anything else reads them, and
// while the controls page waits for a key, the next key goes to it and nowhere else.
//
// Menus by keyboard and pad: a focus moves over the controls of the screen on top, and a press
// is a tap at the control, down and up, going the way a pointer's tap would (into the step,
// or to the host's own controls while halted), so a recording holds it like any tap.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/GameControls.h"
#include "app/MenuFocus.h"
#include "app/SettingsScreen.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneLookup.h"
#include "platform/host/StepClock.h"
#include "platform/host/WindowEvents.h"
#include "platform/render/DrawList.h"
#include "platform/ui/PauseControl.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/UiLayout.h"

namespace coil {

class Engine;
class Player;
class Session;

struct StepPointer {
    PointerPhase phase = PointerPhase::Down;
    Vec2 point{0.0f};  // UI points from the bottom-left, as engine.screenSize
    bool touch = false;
    int64_t id = 0;
    bool operator==(const StepPointer&) const = default;
};

// One engine frame's input: what the player did, and what the game got of it.
struct StepInput {
    Vec2 keyAxes{0.0f};                 // arrows / WASD, each -1, 0 or 1
    Vec2 padAxes{0.0f};                 // a pad's left stick after its dead zone
    std::vector<StepPointer> pointers;  // in arrival order
    Vec2 screen{0.0f};                  // the UI's logical size the points are in
    // As the game gets it, once the above (and any aid) went in: the stick's axes as the game
    // reads them, the buttons tapped (their centres, in order) and the frame's real time.
    Vec2 stick{0.0f};
    std::vector<Vec2> taps;
    float dt = 0.0f;
    bool operator==(const StepInput&) const = default;
};

// A run's record, as the driver sees it: each frame's input as the game gets it just before
// the frame runs, and the frame once it has run.
class StepRecorder {
  public:
    virtual ~StepRecorder() = default;
    virtual void BeforeFrame(const StepInput& input) = 0;
    virtual void AfterFrame() = 0;
};

class HostDriver {
  public:
    // `defaults` stand for settings the file does not hold (the page's reduced-motion wish).
    explicit HostDriver(Session& session, const SettingsValues& defaults = {});
    ~HostDriver();
    HostDriver(const HostDriver&) = delete;
    HostDriver& operator=(const HostDriver&) = delete;

    // Called now and after every change on the settings screen; the driver itself applies
    // what belongs to the game (the stick's side), the back end the rest (haptics, sound, cap).
    void OnSettings(std::function<void(const SettingsValues&)> apply);

    // Fits the UI to the screen: scale, logical size and safe area for the game's canvas; the
    // text floor rises with the player's text size, as the canvas's texts do.
    const UiLayout& Fit(const ScreenMetrics& screen, const UiFloors& floors);
    const UiLayout& ui() const { return ui_; }

    // One poll's events: pause on focus loss or background, back, and the input for the next step.
    void Handle(const WindowEvents& events);
    // Real seconds since the last displayed frame: runs the steps that are due; returns how many.
    int Advance(double realSeconds);
    // One engine frame now, whatever the clock says (headless runs and the tools).
    // False when the game is halted and no frame ran.
    bool Step();
    // Playback: one engine frame on a recorded input as the game got it (its stick, taps and
    // time) in place of the player's. False when a tap finds no button (the frame still runs).
    bool Feed(const StepInput& recorded);
    // Recording: sees each frame's input as the game gets it, the stick's axes snapped so that
    // the record holds exactly what the game read. Null: nothing records (and nothing snaps).
    void Record(StepRecorder* recorder);
    // Runs just before each engine frame, after the step's input went in (autopilot, test aids).
    std::function<void()> beforeFrame;

    // Sees each step's input just before the game gets it (see the top of this file).
    std::function<void(const StepInput&, uint64_t step)> onStep;
    // Inputs handed over so far; the number passed with each (a tap may pause the game
    // before its frame, and the next input then carries the next number).
    uint64_t steps() const { return stepCount_; }
    // Engine frames run so far, and how many had run when the latest run's start tap went in
    // (its frame in the record, where watching that run opens); none before the first start.
    uint64_t frames() const { return frameCount_; }
    std::optional<uint64_t> runStartFrame() const { return runStart_; }

    // The draw list of what is on screen now, in drawable pixels. `interpolate` false draws
    // the last step's poses (pictures of a given moment).
    void BuildFrame(DrawList& list, bool interpolate = true) const;
    // Share of a step since the last one, [0, 1): how far drawing has got towards the next.
    float Alpha() const { return clock_.Alpha(); }

    // The game is halted: paused, unfocused, in the background or under the settings screen.
    bool Halted() const;
    // Where every snake's parts are, bit for bit: equal for equal play on any build.
    static uint64_t PositionChecksum(Engine& engine);

    Engine& engine() { return engine_; }
    PointerRouter& router() { return router_; }
    PauseControl& pause() { return pause_; }
    // The controls the focus moves over on the screen on top now, in UI points.
    std::vector<FocusTarget> FocusTargets() const;
    // The control the focus is on, when it shows.
    std::optional<FocusTarget> Focused() const;
    // Arrows move the focus rather than steer: nothing is being steered now.
    bool MenuMode() const;
    SettingsScreen& settingsScreen() { return *settings_; }
    // The run's controller while it is active in the scene (held, not searched for).
    Player* player() const;
    // The game's key and pad bindings (loaded from the settings file).
    GameControls& controls() { return *controls_; }

  private:
    void Deliver(const StepInput& input);
    // The frame itself, its input in: what the game got goes to the recorder around it.
    bool RunFrame(StepInput& input, bool fed);
    void MenuKeyPressed(MenuKey key);
    void ApplyTextSize();
    void PressAt(Vec2 point);

    Engine& engine_;
    std::unique_ptr<GameControls> controls_;
    PointerRouter router_;
    PauseControl pause_;
    std::unique_ptr<SettingsScreen> settings_;  // in front of pause_
    std::function<void(const SettingsValues&)> apply_;
    StepClock clock_;
    UiLayout ui_;
    // The last fit's screen, to fit again when the text size changes.
    std::optional<std::pair<ScreenMetrics, UiFloors>> fitted_;
    StepInput pending_;
    uint64_t stepCount_ = 0;
    uint64_t frameCount_ = 0;
    std::optional<uint64_t> runStart_;
    Ref<Player> player_;  // the run's controller, once a start tap made one
    mutable SceneLookup<Player> players_{
        SceneLookup<Player>::Comes::AnyTime};  // asked every frame and step: held, not searched for
    MenuFocus focus_;
    StepRecorder* recorder_ = nullptr;
};

}  // namespace coil
