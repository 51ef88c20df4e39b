#pragma once

namespace coil {

// Game time, advanced by the engine's frame function.
struct Time {
    float time = 0;       // scaled seconds since the engine started
    float deltaTime = 0;  // scaled length of the current frame, or fixedDeltaTime inside a fixed step
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float fixedTime = 0;  // time of the last fixed step
    float timeScale = 1;
    float maximumDeltaTime = 0.1f;  // longer frames are clamped: at most a few catch-up steps
    long long frameCount = 0;
    long long fixedStepCount = 0;
    bool inFixedStep = false;
};

}  // namespace coil
