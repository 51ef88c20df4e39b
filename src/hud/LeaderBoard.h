#pragma once
// The leaderboard panel: ranks every snake on the field by score, every frame. Its static
// list is the snake registry: snakes enter it at set-up and leave it at destruction.
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"

namespace coil {

class Snake;
class LeaderBoardLine;

class LeaderBoard : public ComponentT<LeaderBoard> {
  public:
    static constexpr const char* kTypeName = "LeaderBoard";
    static constexpr Color kPlayerColor{0, 1, 0, 1};
    static constexpr Color kOtherColor{1, 1, 1, 1};

    // The snake registry.
    static void Register(Snake* snake) { snakes_.push_back(snake); }
    static void Unregister(Snake* snake);
    static const std::vector<Snake*>& snakes() { return snakes_; }
    static void ResetRegistry() { snakes_.clear(); }
    // 1-based place of `snake` in the board's order (score, highest first; ties by registration),
    // or 0 when it is not listed.
    static int RankOf(const Snake* snake);

    void Start() override;
    void Update() override;  // refresh
    // Rows that still hold the blank name and "0" of the start are not drawn; their labels keep
    // what they hold.
    void LateUpdate() override;
    const std::vector<Ref<LeaderBoardLine>>& lines() const { return lines_; }

  private:
    static inline std::vector<Snake*> snakes_;
    std::vector<Ref<LeaderBoardLine>> lines_;  // index 0 is rank 1
};

}  // namespace coil
