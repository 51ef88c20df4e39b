/*
 * Keeps the object counted as a body while enabled; each registration needs its matching removal.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace coil {

void Rigidbody::OnEnable() {
    engine().physics().RegisterBody(*this);
}
void Rigidbody::OnDisable() {
    engine().physics().UnregisterBody(*this);
}

}  // namespace coil
