#include "snake/SnakeRegistry.h"

#include <algorithm>

#include "snake/Snake.h"

namespace coil {

void SnakeRegistry::Unregister(Snake* snake) {
    auto it = std::find(snakes_.begin(), snakes_.end(), snake);
    if (it != snakes_.end()) snakes_.erase(it);
    if (snake == player_) player_ = nullptr;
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
    // The first live player in registration order; the kept one is that while it stays one,
    // since later registrations come after it.
    if (player_ != nullptr && player_->player && !player_->dead()) return player_;
    player_ = nullptr;
    for (Snake* s : snakes_)
        if (s->player && !s->dead()) return player_ = s;
    return nullptr;
}

Snake* SnakeRegistry::Player(long long frame) const {
    if (frame == noPlayerFrame_) return nullptr;
    Snake* found = Player();
    if (found == nullptr) noPlayerFrame_ = frame;
    return found;
}

}  // namespace coil
