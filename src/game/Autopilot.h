#pragma once
// Plays the game without a person: taps start, steers the player's snake through the
// joystick's axes, acknowledges the tutorial's stages, and taps retry on the end screen.
// Used by the headless runs, the soak and the screenshot tool.
#include <vector>

#include "game/SightPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/physics/Bounds.h"

namespace coil {

class Button;
class DeathScreen;
class Food;
class GridElement;
class Joystick;
class Player;
class Snake;
class TapStart;

// Who steers the player's snake between the taps.
enum class PilotKind {
    Autopilot,  // toward food, away from walls and other snakes
    Food,       // the reference player: straight for the nearest food, avoids nothing
    Sight,      // the reference player by sight: only what the screen shows (SightPlayer)
};

class Autopilot {
  public:
    explicit Autopilot(Engine& engine, PilotKind kind = PilotKind::Autopilot)
        : engine_(engine), kind_(kind), sight_(engine) {}

    // Call once before each frame.
    void BeforeFrame();

    int runsStarted() const { return runsStarted_; }
    int retries() const { return retries_; }
    int tutorialTaps() const { return tutorialTaps_; }
    bool tapRetry = true;  // false: stay on the end screen (screenshots)
    // The player by sight, for its view of the screen (the host's pause button covers some).
    SightPlayer& sight() { return sight_; }

  private:
    // The scene's controls, found once per scene load: the UI is built with the scene and
    // never added to later, so a control that is gone stays gone until the next load.
    // Each list is in hierarchy order, inactive ones included; the first active one counts,
    // as a walk of the scene for active objects would find it.
    struct Controls {
        std::vector<Ref<Button>> tutorial, start, retry;
        std::vector<Ref<TapStart>> tapStarts;
        std::vector<Ref<Joystick>> sticks;
        std::vector<Ref<DeathScreen>> deathScreens;  // the first alive counts, active or not
    };
    void FindControls();
    Player* ActivePlayer();
    void Steer();

    // The match's registries and arena, read in one place each.
    const std::vector<Ref<Food>>& Foods() const;
    void PartsNear(const Vec3& position, float radius, std::vector<GridElement*>& out) const;
    // The box to keep inside: the walls' inner faces, or without walls the grid's edge less a margin.
    Bounds Inside() const;

    Engine& engine_;
    PilotKind kind_;
    int runsStarted_ = 0;
    int retries_ = 0;
    int tutorialTaps_ = 0;
    float endScreenSeenAt_ = -1.0f;
    int tutorialFrames_ = 0;

    Ref<GameObject> sceneMark_;  // a root of the scene the controls were found in
    Controls controls_;
    Ref<Player> player_;  // made by the start tap, so looked for when missing
    SightPlayer sight_;
    Ref<Snake> sightSnake_;  // the run the sight player last looked for
    std::vector<GridElement*> near_;
};

}  // namespace coil
