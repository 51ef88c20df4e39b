#pragma once
// What is heard, felt and seen of a snake's meals and death, beside the rules: the player's
// meal pop and light rumble; when the player dies or kills, the death or kill sound, a medium
// rumble and the camera's shake, with "StopWiggling" due after it. Listens to the snake.
#include "platform/audio/RisingPitch.h"
#include "platform/core/GameObject.h"

namespace coil {

class Snake;

class SnakeEffects : public ComponentT<SnakeEffects> {
  public:
    static constexpr const char* kTypeName = "SnakeEffects";
    static constexpr float kShakeTime = 0.5f;

    void Awake() override;
    bool CallOperation(std::string_view name) override;

    // Switches the main camera shaker's rotation shake off.
    void StopWiggling();

  private:
    void OnMeal();
    void OnDeath();

    Ref<Snake> snake_;
    RisingPitch mealPitch_;  // the player's quick meals pop higher and higher
};

}  // namespace coil
