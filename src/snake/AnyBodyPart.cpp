#include "snake/AnyBodyPart.h"

#include "platform/core/Engine.h"
#include "snake/Snake.h"

namespace coil {

void AnyBodyPart::Awake() {
    birthTime = engine().time().time;
    Snake = gameObject()->GetComponentInParent<coil::Snake>();
}

}  // namespace coil
