#pragma once
// The snakes of a match, in the order they were set up: snakes enter at set-up and leave at
// destruction. The leaderboard ranks them; ties keep this order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"

namespace coil {

class Snake;

class SnakeRegistry {
  public:
    // The loaded scene's, like the Match.
    static SnakeRegistry& Of(Engine& engine) { return engine.SceneOwned<SnakeRegistry>(); }

    void Register(Snake* snake) { snakes_.push_back(snake); }
    void Unregister(Snake* snake);
    // The leaderboard's start: no snake set up before it stays listed.
    void Clear() {
        snakes_.clear();
        player_ = nullptr;
        noPlayerFrame_ = -1;
    }
    const std::vector<Snake*>& snakes() const { return snakes_; }
    std::size_t size() const { return snakes_.size(); }
    // The snakes by place: the higher score first, ties in registration order.
    std::vector<Snake*> Ranked() const;
    // 1-based place of `snake` in Ranked(), or 0 when it is not listed (no sort: the HUD asks
    // every frame).
    int RankOf(const Snake* snake) const;
    // A hash of every snake part's position bits, in registration order: the run's checksum.
    uint64_t PositionChecksum() const;
    // The player's live snake, or null.
    // Every label asks each frame: the one found is kept while it stays the live player.
    Snake* Player() const;
    // The same for a caller that asks many times in frame `frame` (the labels, late in it): that
    // there is none is looked up once per frame.
    Snake* Player(long long frame) const;

  private:
    std::vector<Snake*> snakes_;
    mutable Snake* player_ = nullptr;
    mutable long long noPlayerFrame_ = -1;
};

}  // namespace coil
