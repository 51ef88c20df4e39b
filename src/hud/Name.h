#pragma once
// Keeps a snake's name label lying flat, top toward world +z, whatever the snake's heading.
// It also keeps the labels out of the player's way: the player's own label is drawn larger,
// and other snakes' labels fade where they crowd the player's head on screen.
#include "platform/core/GameObject.h"

namespace coil {

class Label;
class Snake;

class Name : public ComponentT<Name> {
  public:
    static constexpr const char* kTypeName = "Name";
    static constexpr float kPlayerLabelScale = 1.6f;
    // Screen distances from the player's head, as parts of the screen's height (the camera's
    // vertical field of view ties the world's size on screen to it, in portrait and landscape
    // alike): nearer than kFadeNear a label shows at kFadedAlpha, beyond kFadeFar in full.
    static constexpr float kFadeNear = 0.06f;
    static constexpr float kFadeFar = 0.16f;
    static constexpr float kFadedAlpha = 0.15f;

    void Update() override;
    void LateUpdate() override;

    // The label's opacity at `pixels` from the player's head on a screen `screenHeight` high.
    static float FadeAt(float pixels, float screenHeight);

  private:
    Ref<Label> label_;
    Ref<Snake> snake_;
    bool found_ = false;
    bool scaled_ = false;
};

}  // namespace coil
