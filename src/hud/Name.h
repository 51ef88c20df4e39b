#pragma once
// Keeps a snake's name label lying flat, top toward world +z, whatever the snake's heading.
// It also keeps the labels out of the player's way: the player's own label is drawn larger,
// and other snakes' labels fade where they crowd the player's head on screen.
#include "platform/core/ComponentBatch.h"
#include "platform/core/GameObject.h"

namespace coil {

class Camera;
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

    BatchSlot batchSlot;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // Every frame, in one pass over the scene's labels each: flat again after the frame's
    // moves, then faded (late, once the camera and the heads are where the frame draws them).
    static void AddPasses(Engine& engine, ComponentBatch<Name>& names);

    // The label's opacity at `pixels` from the player's head on a screen `screenHeight` high.
    static float FadeAt(float pixels, float screenHeight);

  private:
    // What every label of a frame measures itself against.
    struct View {
        const Camera* camera = nullptr;
        bool hasPlayer = false;  // a live player's head, in front of the camera
        Vec3 playerHead{0.0f};   // its screen point
    };
    void Fade(const View& view);

    Ref<Label> label_;
    Ref<Snake> snake_;
    bool found_ = false;
    bool scaled_ = false;
};

}  // namespace coil
