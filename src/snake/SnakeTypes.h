#pragma once
// The snake types the player unlocks and the bots are drawn from: data assets of the game data.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace coil {

class ContentLoader;

struct SnakeTypeSO {
    TemplateRef Snake = nullptr;  // the snake to create for this type
    int32_t pointCount = 0;       // the best length ("reachedScore") from which it is unlocked
};

struct SnakeTypesKeeperSO {
    std::vector<SnakeTypeSO> SnakeTypes;  // in editor order, which the player's choice relies on
};

// Reads [{"Snake": "<template name>", "pointCount": 0}, ...]. Every entry needs both keys and no
// others, and its template must carry a Snake; the list must not be empty. Throws ContentError
// naming the offending path.
SnakeTypesKeeperSO LoadSnakeTypes(const nlohmann::json& j, const std::string& path, ContentLoader& loader);

}  // namespace coil
