/*
 * Hands the wall's collider to the match's arena and kills snakes that enter it.
 */
#include "snake/Wall.h"

#include "match/Match.h"
#include "platform/physics/Collider.h"
#include "snake/Snake.h"

namespace coil {

void Wall::Awake() {
    if (Collider* c = gameObject()->GetComponent<Collider>()) Match::Of(engine()).arena.AddWall(*c);
}

void Wall::OnTriggerEnter(Collider& other) {
    // Searches upwards, so a collider on a child finds its snake; others are ignored.
    if (Snake* s = other.gameObject()->GetComponentInParent<Snake>()) s->Die(nullptr);
}

}  // namespace coil
