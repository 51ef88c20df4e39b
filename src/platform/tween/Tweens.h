#pragma once
// Tweens. (Placeholder until the tween system lands.)
namespace coil {
class TweenSystem {
public:
    void Advance(float) {}
};
}  // namespace coil
