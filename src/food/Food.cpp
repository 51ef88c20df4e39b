#include "food/Food.h"

#include "food/FoodManager.h"
#include "platform/physics/Collider.h"
#include "snake/Head.h"
#include "snake/Snake.h"

namespace coil {

namespace {

// Corpse food is a food rule: wherever food can be eaten, a dead snake leaves some.
const Event<Snake&>::Token kCorpseRule = Snake::remainsDue().Subscribe(&FoodManager::LeaveCorpseFood);

}  // namespace

void Food::Fields(FieldVisitor& v) {
    v.Field("nutrition", nutrition);
    v.Field("Static", Static);
    v.Field("particlesTemplate", particlesTemplate);
}

void Food::OnTriggerEnter(Collider& other) {
    Head* head = other.gameObject()->GetComponentInParent<Head>();
    if (head == nullptr) return;
    Snake* snake = head->gameObject()->GetComponentInParent<Snake>();
    // A snake that has died this frame is only waiting for its destruction: it would swallow
    // the corpse piece dropped under its own head.
    if (snake != nullptr && snake->dead()) return;
    // Eating first, so the handlers see the snake already grown.
    if (snake != nullptr) snake->Eat(nutrition);
    eaten.Raise(*this);
}

}  // namespace coil
