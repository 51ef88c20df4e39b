#pragma once
// Plays the game without a person: taps start, steers the player's snake through the
// joystick's axes, acknowledges the tutorial's stages, and taps retry on the end screen.
// Used by the headless runs, the soak and the screenshot tool.
#include "platform/core/Engine.h"

namespace coil {

class Button;

// Who steers the player's snake between the taps.
enum class PilotKind {
    Autopilot,  // toward food, away from walls and other snakes
    Food,       // the reference player: straight for the nearest food, avoids nothing
};

class Autopilot {
public:
    explicit Autopilot(Engine& engine, PilotKind kind = PilotKind::Autopilot)
        : engine_(engine), kind_(kind) {}

    // Call once before each frame.
    void BeforeFrame();

    int runsStarted() const { return runsStarted_; }
    int retries() const { return retries_; }
    int tutorialTaps() const { return tutorialTaps_; }
    bool tapRetry = true;  // false: stay on the end screen (screenshots)

private:
    Button* FindButton(std::string_view targetType, std::string_view operation) const;
    bool TapButton(std::string_view targetType, std::string_view operation);
    void Steer();

    Engine& engine_;
    PilotKind kind_;
    int runsStarted_ = 0;
    int retries_ = 0;
    int tutorialTaps_ = 0;
    float endScreenSeenAt_ = -1.0f;
    int tutorialFrames_ = 0;
};

}  // namespace coil
