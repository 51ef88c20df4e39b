#pragma once
// What a snake shows beyond its parts: the head's grace period as a shimmer of the whole
// body, a glow of its own around the player's snake, and its type's stripes. Look only; it
// decides nothing.
#include "platform/core/Color.h"
#include "platform/core/ComponentBatch.h"
#include "platform/core/GameObject.h"

namespace coil {

class AnyBodyPart;
class Highlight;
class Snake;

class SnakeLook : public ComponentT<SnakeLook> {
  public:
    static constexpr const char* kTypeName = "SnakeLook";
    static constexpr float kShimmerPeriod = 0.25f;  // seconds; the grace period holds six
    static constexpr float kShimmerBrightness = 0.55f;
    static constexpr float kPlayerGlowWidth = 0.2f;  // world units beyond each part
    static constexpr Color kPlayerGlow{1.0f, 0.98f, 0.8f, 1.0f};

    BatchSlot batchSlot;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // Late every frame, in one pass over the scene's snakes.
    static void AddPasses(Engine& engine, ComponentBatch<SnakeLook>& looks);

    // Brightness of the shimmer `age` seconds after the snake's creation: 0 once its head can die.
    static float ShimmerAt(float age);

  private:
    void Show(float time, bool reducedMotion);

    Ref<Highlight> highlight_;
    Ref<Snake> snake_;
    Ref<AnyBodyPart> headPart_;
    size_t striped_ = 0;  // segments looked at for stripes so far (they only ever grow at the end)
};

}  // namespace coil
