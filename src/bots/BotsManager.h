#pragma once
// Keeps the arena populated: places neededBotsCount bots when created, then one new bot of a
// random type at a random spot for every bot that dies.
#include <cstdint>

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"

namespace coil {

class Bot;
class Collider;
struct SnakeTypesKeeperSO;

class BotsManager : public ComponentT<BotsManager> {
  public:
    static constexpr const char* kTypeName = "BotsManager";

    int32_t neededBotsCount = 0;
    Ref<Collider> groundCollider;
    const SnakeTypesKeeperSO* snakeTypesKeeper = nullptr;
    TemplateRef botTemplate = nullptr;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // One bot at a random spot on the ground, with a snake type drawn uniformly; null (with a
    // log line) when the data gives no bot template or no snake types.
    Bot* SpawnBot();

  private:
    Event<>::Token spawnToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace coil
