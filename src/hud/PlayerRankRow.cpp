/*
 * Shows an extra row with the player's rank when the board has no row for it. LateUpdate finds the
 * player's snake in the registry, asks for its rank, switches the row on or off and fills the
 * labels only when it is on.
 */
#include "hud/PlayerRankRow.h"

#include <string>

#include "hud/LeaderBoard.h"
#include "platform/content/TextTable.h"
#include "platform/ui/Label.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"

namespace coil {

void PlayerRankRow::Fields(FieldVisitor& v) {
    v.Field("board", board);
    v.Field("row", row);
    v.Field("nameField", nameField);
    v.Field("scoreField", scoreField);
}

void PlayerRankRow::LateUpdate() {
    const LeaderBoard* b = board.get();
    const Snake* player = nullptr;
    for (const Snake* s : SnakeRegistry::Of(engine()).snakes())
        if (s->player) player = s;
    const int rank = SnakeRegistry::Of(engine()).RankOf(player);
    // Ranks start at 1: with 10 rows, rank 10 is on the board and rank 11 shows this row.
    const bool show = b != nullptr && rank > static_cast<int>(b->lines().size());
    if (GameObject* r = row.get()) r->SetActive(show);
    if (!show) return;
    if (Label* l = nameField.get()) {
        l->SetText(TextOf(engine(), "RankedYou", {{"rank", std::to_string(rank)}}));
        l->SetColor(LeaderBoard::kPlayerColor);
    }
    if (Label* l = scoreField.get()) {
        l->SetText(std::to_string(player->score));
        l->SetColor(LeaderBoard::kPlayerColor);
    }
}

}  // namespace coil
