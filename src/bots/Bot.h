#pragma once
// The controller of one computer-driven snake: creates and names its snake when it starts, and
// in every fixed step steers it away from the nearest part of another snake near its head.
// Steering toward food is BotsOptimizer's.
#include "platform/core/GameObject.h"

namespace coil {

class Snake;

class Bot : public ComponentT<Bot> {
  public:
    static constexpr const char* kTypeName = "Bot";

    float enemySearchRadius = 0;
    TemplateRef snakeTemplate = nullptr;  // set by BotsManager right after creating the bot
    Ref<Snake> snakeInstance;
    Ref<Transform> snakeHead;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // True when an enemy part was found and the target was set one unit beside the head, away
    // from it; false leaves the target alone.
    bool AvoidNearestEnemy();
    void OnSnakeDied();

    // The snake exists and is alive (false before the bot has started).
    bool HasSnake() const;
};

}  // namespace coil
