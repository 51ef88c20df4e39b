#include "hud/LeaderBoard.h"

#include <algorithm>

namespace coil {

void LeaderBoard::Unregister(Snake* snake) {
    auto it = std::find(snakes_.begin(), snakes_.end(), snake);
    if (it != snakes_.end()) snakes_.erase(it);
}

// Start and the refresh come with the panel's rows.
void LeaderBoard::Start() { snakes_.clear(); }
void LeaderBoard::Update() {}

}  // namespace coil
