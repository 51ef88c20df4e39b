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
    GridElement* nearest = nullptr;
    float nearestD = 0.0f;
    // Each candidate's transform lies elsewhere in memory: a few are held back, their
    // transforms asked for, and then weighed in the order the cells gave them.
    constexpr size_t kHeld = 8;
    GridElement* held[kHeld];
    size_t heldCount = 0;
    auto weigh = [&] {
        for (size_t k = 0; k < heldCount; ++k) {
            GridElement* c = held[k];
            const Vec3 d3 = c->transformInstance->position() - h;
            const float d = glm::dot(d3, d3);
            if (nearest == nullptr || d < nearestD) {
                nearest = c;
                nearestD = d;
            }
        }
        heldCount = 0;
    };
    Match::Of(engine()).grid.ForEachInCells(
        h, CellGrid::CellRadiusFor(enemySearchRadius), false, [&](GridElement& c) {
            // The stored pointer first: a liveness check only for own parts.
            if (c.anyBodyPart != nullptr && c.owner.stored() == own && c.owner == own) return;
            if (c.transformInstance == nullptr) return;
            __builtin_prefetch(c.transformInstance);
            held[heldCount++] = &c;
            if (heldCount == kHeld) weigh();
        });
    weigh();
    if (nearest == nullptr) return false;

    // The side comes from the filed position; snakes keep it equal to the live one.
    const Vec3 r = head->right();
    const Vec3 v = nearest->worldPosition - h;
    const Vec3 offset = glm::dot(r, v) > 0.0f ? -r : r;
    own->targetPoint = h + offset;
    return true;
}

}  // namespace coil
