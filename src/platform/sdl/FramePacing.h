#pragma once
// How the window loop steps the game for the display it is on.
//
// Snakes move only in fixed steps and are drawn where the last step left them, so motion is
// smooth only when every displayed frame runs the same number of steps. The game data's
// 0.02 s would alternate one and two steps on a 60 Hz display; in the window the step is
// therefore a whole fraction of one displayed frame (1/60 s at 60 Hz, two steps of 1/60 s
// when capped to 30 fps), the fraction chosen to keep the step near the data's. A refresh
// rate that SDL does not know (0) or that no real display has (outside 24..360 Hz) keeps
// the data's step, as headless runs and the screenshot and benchmark tools always do.

namespace coil {

struct FramePacing {
    float fixedStep = 0.02f;  // the engine's fixedDeltaTime
    int stepsPerFrame = 0;    // 0: the step does not follow the display
    float frameTime = 0.0f;   // stepsPerFrame steps; 0 when the step does not follow the display

    // A measured frame time close to one displayed frame, snapped to exactly that, so timer
    // jitter never turns one frame's step into none and the next one's into two.
    float Snap(float measured) const;
};

// `frameCap` <= 0 means no cap.
FramePacing PaceFor(int refreshHz, int frameCap, float dataStep);

}  // namespace coil
