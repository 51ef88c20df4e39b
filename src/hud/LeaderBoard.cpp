/*
 * Fills a fixed set of rows from the registry's ranking of snakes. Start collects the rows among
 * the child objects and blanks them, Update writes the ranked snakes into them from the top, and
 * LateUpdate then hides rows whose labels hold the blank values, so it has to see the texts Update
 * left.
 */
#include "hud/LeaderBoard.h"

#include <algorithm>

#include "hud/LeaderBoardLine.h"
#include "platform/content/TextTable.h"
#include "platform/ui/Label.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"

namespace coil {

void LeaderBoard::LateUpdate() {
    for (const Ref<LeaderBoardLine>& r : lines_) {
        LeaderBoardLine* line = r.get();
        if (line == nullptr) continue;
        Label* name = line->nameField.get();
        Label* score = line->scoreField.get();
        // A missing label counts as blank. A named snake with score 0 still shows, because its
        // name is not empty.
        const bool blank =
            (name == nullptr || name->text.empty()) && (score == nullptr || score->text == "0");
        if (name != nullptr) name->hidden = blank;
        if (score != nullptr) score->hidden = blank;
    }
}

void LeaderBoard::Start() {
    // Whatever registered before the board started is no part of its ranking.
    SnakeRegistry::Of(engine()).Clear();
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
    const std::vector<Snake*> ranked = SnakeRegistry::Of(engine()).Ranked();
    // The smaller count keeps both indexes in range: 10 rows and 4 snakes write rows 0 to 3.
    const size_t shown = std::min(lines_.size(), ranked.size());
    for (size_t i = 0; i < shown; ++i) {
        LeaderBoardLine* line = lines_[i].get();
        if (line == nullptr) continue;
        const Snake& snake = *ranked[i];
        const Label* own = snake.nameField.get();
        line->ShowName(snake.player ? TextOf(engine(), "You") : (own != nullptr ? own->text : std::string()));
        line->ShowScore(snake.score);
        line->SetColor(snake.player ? kPlayerColor : kOtherColor);
    }
}

}  // namespace coil
