#pragma once
// The leaderboard panel: ranks every snake of the registry by score, every frame.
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

    void Start() override;
    void Update() override;  // refresh
    // Rows that still hold the blank name and "0" of the start are not drawn; their labels keep
    // what they hold.
    void LateUpdate() override;
    const std::vector<Ref<LeaderBoardLine>>& lines() const { return lines_; }

  private:
    std::vector<Ref<LeaderBoardLine>> lines_;  // index 0 is rank 1
};

}  // namespace coil
