#include "app/BotDeathCount.h"

#include "bots/LiveBots.h"

namespace coil {

void BotDeathCount::Follow() {
    if (following_ && scene_ == engine_.sceneLoads()) return;
    following_ = true;
    scene_ = engine_.sceneLoads();
    token_ = LiveBots::Of(engine_).botDied.Subscribe([this] { ++count_; });
}

BotDeathCount::~BotDeathCount() {
    // An earlier match's event went with its scene.
    if (following_ && scene_ == engine_.sceneLoads()) LiveBots::Of(engine_).botDied.Unsubscribe(token_);
}

}  // namespace coil
