#include "hud/LeaderBoard.h"

#include <algorithm>

#include "hud/LeaderBoardLine.h"
#include "platform/ui/Label.h"
#include "snake/Snake.h"

namespace coil {

void LeaderBoard::Unregister(Snake* snake) {
    auto it = std::find(snakes_.begin(), snakes_.end(), snake);
    if (it != snakes_.end()) snakes_.erase(it);
}

void LeaderBoard::Start() {
    // Snakes of an earlier match are gone; their entries left with them, this clears the rest.
    snakes_.clear();
    std::vector<LeaderBoardLine*> found;
    gameObject()->GetComponentsInChildren(found);
    lines_.assign(found.begin(), found.end());
    for (LeaderBoardLine* line : found) {
        line->ShowName("");
        line->ShowScore(0);
    }
}

void LeaderBoard::Update() {
    if (lines_.empty()) return;
    std::vector<Snake*> ranked = snakes_;
    // Stable: equal scores keep registration order.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Snake* a, const Snake* b) { return a->score > b->score; });
    const size_t shown = std::min(lines_.size(), ranked.size());
    for (size_t i = 0; i < shown; ++i) {
        LeaderBoardLine* line = lines_[i].get();
        if (line == nullptr) continue;
        const Snake& snake = *ranked[i];
        const Label* own = snake.nameField.get();
        line->ShowName(snake.player ? "You" : (own != nullptr ? own->text : std::string()));
        line->ShowScore(snake.score);
        line->SetColor(snake.player ? kPlayerColor : kOtherColor);
    }
}

}  // namespace coil
