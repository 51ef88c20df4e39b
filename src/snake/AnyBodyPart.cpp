#include "snake/AnyBodyPart.h"

#include "grid/GridElement.h"
#include "platform/core/Engine.h"
#include "snake/Snake.h"

namespace coil {

void AnyBodyPart::Awake() {
    birthTime = engine().time().time;
    Snake = gameObject()->GetComponentInParent<coil::Snake>();
    if (GridElement* e = gameObject()->GetComponent<GridElement>()) e->anyBodyPart = this;
}

bool AnyBodyPart::CallOperation(std::string_view name) {
    if (name != GridElement::kHandOver) return false;
    if (GridElement* e = gameObject()->GetComponent<GridElement>()) e->anyBodyPart = this;
    return true;
}

}  // namespace coil
