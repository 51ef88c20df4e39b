#include "snake/SnakeRegistry.h"

#include <algorithm>

#include "snake/Snake.h"

namespace coil {

void SnakeRegistry::Unregister(Snake* snake) {
    auto it = std::find(snakes_.begin(), snakes_.end(), snake);
    if (it != snakes_.end()) snakes_.erase(it);
}

int SnakeRegistry::RankOf(const Snake* snake) const {
    const auto it = std::find(snakes_.begin(), snakes_.end(), snake);
    if (snake == nullptr || it == snakes_.end()) return 0;
    // Those above it: a higher score, or the same score registered earlier.
    int above = 0;
    for (auto other = snakes_.begin(); other != snakes_.end(); ++other)
        if ((*other)->score > snake->score || ((*other)->score == snake->score && other < it)) ++above;
    return above + 1;
}

Snake* SnakeRegistry::Player() const {
    for (Snake* s : snakes_)
        if (s->player && !s->dead()) return s;
    return nullptr;
}

}  // namespace coil
