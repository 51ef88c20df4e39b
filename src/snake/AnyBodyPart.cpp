/*
 * Stamps a part with its birth time and snake, then links the grid element beside it to both.
 */
#include "snake/AnyBodyPart.h"

#include "grid/GridElement.h"
#include "platform/core/Engine.h"
#include "snake/Snake.h"

namespace coil {

void AnyBodyPart::Awake() {
    birthTime = engine().time().time;
    Snake = gameObject()->GetComponentInParent<coil::Snake>();
    // Runs after the lookup, because HandOver copies Snake into the element's owner.
    HandOver();
}

void AnyBodyPart::HandOver() {
    if (GridElement* e = gameObject()->GetComponent<GridElement>()) {
        e->anyBodyPart = this;
        e->owner = Snake;
    }
}

bool AnyBodyPart::CallOperation(std::string_view name) {
    if (name != GridElement::kHandOver) return false;
    HandOver();
    return true;
}

}  // namespace coil
