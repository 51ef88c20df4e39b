#include "snake/Wall.h"

#include "platform/physics/Collider.h"
#include "snake/Snake.h"

namespace coil {

void Wall::OnTriggerEnter(Collider& other) {
    if (Snake* s = other.gameObject()->GetComponentInParent<Snake>()) s->Die(nullptr);
}

}  // namespace coil
