/*
 * Answers ranking, checksum and player lookups from one list of unowned snake pointers kept in
 * registration order. Rank, order and checksum are worked out afresh on each call, while the
 * player lookup keeps its last find in player_. RankOf and Ranked compare through the same
 * function, so their places agree on ties.
 */
#include "snake/SnakeRegistry.h"

#include <algorithm>

#include "snake/Snake.h"

namespace coil {

namespace {

// Strict, so equal scores count as higher in neither direction; std::stable_sort needs that.
bool ScoresHigher(const Snake* a, const Snake* b) {
    return a->score > b->score;
}

}  // namespace

void SnakeRegistry::Unregister(Snake* snake) {
    auto it = std::find(snakes_.begin(), snakes_.end(), snake);
    if (it != snakes_.end()) snakes_.erase(it);
    // The kept pointer goes too, or Player() would read through it after the snake is destroyed.
    if (snake == player_) player_ = nullptr;
}

int SnakeRegistry::RankOf(const Snake* snake) const {
    const auto it = std::find(snakes_.begin(), snakes_.end(), snake);
    if (snake == nullptr || it == snakes_.end()) return 0;
    // Those above it: a higher score, or the same score registered earlier.
    int above = 0;
    // With scores 50, 80, 50, the last snake has one higher and one equal before it, so its place
    // is 3.
    for (auto other = snakes_.begin(); other != snakes_.end(); ++other)
        if (ScoresHigher(*other, snake) || (!ScoresHigher(snake, *other) && other < it)) ++above;
    return above + 1;
}

std::vector<Snake*> SnakeRegistry::Ranked() const {
    std::vector<Snake*> ranked = snakes_;
    std::stable_sort(ranked.begin(), ranked.end(), ScoresHigher);
    return ranked;
}

uint64_t SnakeRegistry::PositionChecksum() const {
    uint64_t h = 1469598103934665603ULL;
    for (const Snake* s : snakes_)
        for (const auto& e : s->gridElements) {
            // An empty element adds nothing to the hash.
            if (!e) continue;
            const Vec3 p = e->transform()->position();
            const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
            for (size_t i = 0; i < sizeof p; ++i) h = (h ^ bytes[i]) * 1099511628211ULL;
        }
    return h;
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
    // After a miss, a snake that becomes the player later in the same frame is found here only
    // from the next frame on.
    if (frame == noPlayerFrame_) return nullptr;
    Snake* found = Player();
    if (found == nullptr) noPlayerFrame_ = frame;
    return found;
}

}  // namespace coil
