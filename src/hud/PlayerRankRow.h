#pragma once
// One more row under the leaderboard: while the player's snake ranks below the rows the board
// has, it shows the player's place, "#14 You" and the length. Hidden otherwise.
#include "platform/core/GameObject.h"

namespace coil {

class Label;
class LeaderBoard;

class PlayerRankRow : public ComponentT<PlayerRankRow> {
  public:
    static constexpr const char* kTypeName = "PlayerRankRow";

    Ref<LeaderBoard> board;
    Ref<GameObject> row;  // shown and hidden; its labels below
    Ref<Label> nameField;
    Ref<Label> scoreField;

    void Fields(FieldVisitor& v) override;
    void LateUpdate() override;
};

}  // namespace coil
