#pragma once
// The human player's run: creates the player's snake, steers it from the joystick every
// frame, follows its head with the camera and shows its length; on its death freezes the
// camera, records the best length and opens the end screen half a second later.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"

namespace coil {

class Label;
class Snake;
class Joystick;
class InputActionsWrapper;

class Player : public ComponentT<Player> {
  public:
    static constexpr const char* kTypeName = "Player";
    static constexpr float kDeathScreenDelay = 0.5f;

    TemplateRef snakeTemplate = nullptr;         // overwritten by the start control before Start
    Ref<Label> scoreText;                        // set by the start control
    std::shared_ptr<InputActionsWrapper> input;  // created and enabled at start, never read
    Ref<Snake> playerSnake;
    Ref<Joystick> joystick;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool CallOperation(std::string_view name) override;

    void ShowLength(int32_t score);
    void OnSnakeDied();
    void ActivateDeathScreen();
    // The run's end, when the end screen is due, with the controller (its final score set): the
    // end screen sits above the flow and listens here for every player of the process.
    static Event<Player&>& ended();

    // The snake's last score, kept for the end screen after the snake is gone.
    int32_t finalScore() const { return lastScore_; }
    // What the end screen tells about the death, taken as it happened.
    struct DeathFacts {
        bool died = false;
        int rank = 0;            // among all snakes on the field, 1 for the longest
        int snakeCount = 0;      // snakes on the field, the player's included
        int32_t bestBefore = 0;  // "reachedScore" before this run
        bool wall = true;        // false: ran into another snake's body
        std::string killerName;  // that snake's name, as its label showed it
    };
    const DeathFacts& deathFacts() const { return facts_; }
    Transform* cameraAnchor() const { return anchor_.get(); }

  private:
    int32_t lastScore_ = 0;
    DeathFacts facts_;
    Ref<Transform> anchor_;
    Event<int32_t>::Token scoreToken_ = 0;
    Event<>::Token diedToken_ = 0;
};

}  // namespace coil
