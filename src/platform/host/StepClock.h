#pragma once
// Turns real time into whole fixed steps. The game's rules are per step (turn bounds, the
// spacing of parts, the bots' cadence), so every device runs the game data's step and draws
// what falls between two steps by interpolation; a fast display no longer runs more game.
namespace coil {

class StepClock {
  public:
    explicit StepClock(float step = 0.02f) : step_(step) {}

    // Adds real seconds and returns how many steps are due, at most `maxSteps`. A gap longer
    // than `maxGap` (a hidden tab, a debugger stop) counts as `maxGap`; steps beyond the
    // limit are dropped rather than caught up, so a slow device slows the game down instead
    // of falling ever further behind.
    int Add(double realSeconds);
    // Takes back the time of steps that could not run (the game halted mid-frame).
    void Halt() { accumulated_ = 0.0; }

    // How far the time since the last step has got towards the next one, in [0, 1).
    float Alpha() const;
    float step() const { return step_; }

    int maxSteps = 4;
    double maxGap = 0.25;

  private:
    float step_;
    double accumulated_ = 0.0;
};

}  // namespace coil
