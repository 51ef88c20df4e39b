/*
 * Creates bots from one template and adds another each time botDied is raised. Awake hands the
 * ground's bounds to the match's arena first, because SpawnBot takes its points from there.
 * OnEnable and OnDisable tie SpawnBot to that event and release it, so a death raised while this
 * is disabled brings no replacement.
 */
#include "bots/BotsManager.h"

#include <climits>

#include "bots/Bot.h"
#include "bots/LiveBots.h"
#include "match/Match.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "snake/SnakeTypes.h"

namespace coil {

void BotsManager::Fields(FieldVisitor& v) {
    v.Field("neededBotsCount", neededBotsCount, {0, INT_MAX});
    v.Field("groundCollider", groundCollider);
    v.Asset("snakeTypesKeeper", snakeTypesKeeper);
    v.Field("botTemplate", botTemplate);
}

void BotsManager::Awake() {
    if (Collider* ground = groundCollider.get()) {
        // Read once at creation; only x and z are used.
        Match::Of(engine()).arena.SetSpawnArea(Arena::SpawnArea::Bots, ground->bounds());
    } else {
        engine().Log("BotsManager: no ground collider; bots spawn at the origin");
    }
    // Before the subscription: the starting population does not depend on it.
    for (int32_t i = 0; i < neededBotsCount; ++i) SpawnBot();
}

void BotsManager::OnEnable() {
    // A second subscription would overwrite the token, leaving a handler OnDisable could not
    // remove and two new bots per death.
    if (subscribed_) return;
    spawnToken_ = LiveBots::Of(engine()).botDied.Subscribe([self = Ref<BotsManager>(this)] {
        if (BotsManager* m = self.get()) m->SpawnBot();
    });
    subscribed_ = true;
}

void BotsManager::OnDisable() {
    if (!subscribed_) return;
    LiveBots::Of(engine()).botDied.Unsubscribe(spawnToken_);
    subscribed_ = false;
}

Bot* BotsManager::SpawnBot() {
    // Tested before any random draw, so a refused spawn leaves the shared stream where it was.
    if (botTemplate == nullptr || snakeTypesKeeper == nullptr || snakeTypesKeeper->SnakeTypes.empty()) {
        engine().Log("BotsManager: cannot spawn a bot without a bot template and at least one snake type");
        return nullptr;
    }
    Random& random = engine().random();
    const Vec3 at = Match::Of(engine()).arena.SpawnPoint(Arena::SpawnArea::Bots, random);
    const int k = random.Range(0, static_cast<int>(snakeTypesKeeper->SnakeTypes.size()));

    GameObject* created = engine().Instantiate(*botTemplate, at, IdentityQuat());
    Bot* bot = created->GetComponent<Bot>();
    if (bot == nullptr) {
        engine().Log("BotsManager: template \"" + botTemplate->name() + "\" has no Bot");
        return nullptr;
    }
    // Must be set before the bot's Start runs, which creates no snake while this is null.
    bot->snakeTemplate = snakeTypesKeeper->SnakeTypes[static_cast<size_t>(k)].Snake;
    return bot;
}

}  // namespace coil
