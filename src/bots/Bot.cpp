#include "bots/Bot.h"

#include <algorithm>

#include "bots/BotNamePool.h"
#include "bots/LiveBots.h"
#include "grid/GridElement.h"
#include "match/Match.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "snake/AnyBodyPart.h"
#include "snake/Snake.h"

namespace coil {

void Bot::Fields(FieldVisitor& v) {
    v.Field("enemySearchRadius", enemySearchRadius, {0.0f, kMaxFloat});
}

void Bot::OnEnable() {
    LiveBots::Of(engine()).Bots.push_back(this);
}

void Bot::OnDisable() {
    auto& bots = LiveBots::Of(engine()).Bots;
    bots.erase(std::remove(bots.begin(), bots.end(), this), bots.end());
}

void Bot::Start() {
    if (snakeTemplate == nullptr) {
        engine().Log("Bot \"" + gameObject()->name + "\": no snake template was set before its start");
        return;
    }
    GameObject* created = engine().Instantiate(*snakeTemplate, transform());
    Snake* snake = created->GetComponent<Snake>();
    if (snake == nullptr) {
        engine().Log("Bot \"" + gameObject()->name + "\": template \"" + snakeTemplate->name() +
                     "\" has no Snake");
        return;
    }
    snakeInstance = snake;
    // The bot goes with its snake; a Ref keeps a late notification from reaching a freed bot.
    snake->died.Subscribe([self = Ref<Bot>(this)] {
        if (Bot* b = self.get()) b->OnSnakeDied();
    });
    snakeHead = snake->head;
    const std::string_view name = engine().GameOwned<BotNamePool>().Take(engine().random());
    if (Label* label = snake->nameField.get()) label->SetText(std::string(name));
}

bool Bot::HasSnake() const {
    return snakeInstance.get() != nullptr && snakeHead.get() != nullptr;
}

void Bot::OnSnakeDied() {
    engine().Destroy(gameObject());
    LiveBots::Of(engine()).botDied.Raise();
}

bool Bot::AvoidNearestEnemy() {
    Snake* own = snakeInstance.get();
    Transform* head = snakeHead.get();
    if (own == nullptr || head == nullptr) return false;

    const Vec3 h = head->position();
    std::vector<GridElement*>& candidates = LiveBots::Of(engine()).queryScratch;
    Match::Of(engine()).grid.QueryCells(h, CellGrid::CellRadiusFor(enemySearchRadius), false, candidates);
    GridElement* nearest = nullptr;
    float nearestD = 0.0f;
    // Each candidate leads to its part marker and transform, elsewhere in memory: ask ahead.
    constexpr size_t kAhead = 4;
    for (size_t k = 0; k < std::min(kAhead, candidates.size()); ++k)
        __builtin_prefetch(candidates[k]->anyBodyPart);
    for (size_t k = 0; k < candidates.size(); ++k) {
        if (k + kAhead < candidates.size()) {
            __builtin_prefetch(candidates[k + kAhead]->anyBodyPart);
            __builtin_prefetch(candidates[k + kAhead]->transformInstance);
        }
        GridElement* c = candidates[k];
        if (c->anyBodyPart != nullptr && c->anyBodyPart->Snake == own) continue;
        if (c->transformInstance == nullptr) continue;
        const Vec3 d3 = c->transformInstance->position() - h;
        const float d = glm::dot(d3, d3);
        if (nearest == nullptr || d < nearestD) {
            nearest = c;
            nearestD = d;
        }
    }
    if (nearest == nullptr) return false;

    // The side comes from the filed position; snakes keep it equal to the live one.
    const Vec3 r = head->right();
    const Vec3 v = nearest->worldPosition - h;
    const Vec3 offset = glm::dot(r, v) > 0.0f ? -r : r;
    own->targetPoint = h + offset;
    return true;
}

}  // namespace coil
