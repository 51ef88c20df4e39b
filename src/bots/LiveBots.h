#pragma once
// The bots of a match, owned by the loaded scene like the Match. (The bots' name pool outlives
// a match: a reload deals no names again. The engine keeps it, see Bot.)
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"

namespace coil {

class Bot;

struct LiveBots {
    static LiveBots& Of(Engine& engine) { return engine.SceneOwned<LiveBots>(); }

    std::vector<Bot*> Bots;  // the live bots, in the order they were enabled
    Event<> botDied;         // after a bot's snake has died and the bot has asked for its destruction
};

}  // namespace coil
