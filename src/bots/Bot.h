#pragma once
// The controller of one computer-driven snake: creates and names its snake when it starts, and
// in every fixed step steers it away from the nearest part of another snake near its head.
// Steering toward food is BotsOptimizer's.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"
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

    // Raised after a bot's snake has died and the bot has asked for its own destruction.
    static inline Event<> botDied;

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

    // Names not yet given out in this process; the pool exists from the first bot start on.
    static std::size_t RemainingNameCount();
    static void ResetNamePoolForTests();

  private:
    static std::string_view TakeName();
    static inline std::optional<std::vector<std::string_view>> remainingNames_;
};

}  // namespace coil
