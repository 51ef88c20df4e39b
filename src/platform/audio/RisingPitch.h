#pragma once
// The pitch of a repeated effect that climbs while repeats come quickly (a run of meals) and
// starts again from the bottom after a pause.
namespace coil {

class RisingPitch {
  public:
    float window = 0.6f;            // seconds between events that still continue a run
    float semitonesPerStep = 1.0f;  // each quick repeat is this much higher
    int maxSteps = 12;              // the top of the climb: an octave at the defaults

    // The pitch (1 = as made) for an event at `now`, in seconds on any steady clock.
    float Next(double now);
    int steps() const { return steps_; }

  private:
    double last_ = 0;
    int steps_ = -1;  // none yet
};

}  // namespace coil
