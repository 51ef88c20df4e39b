#include "snake/Head.h"

#include "match/Match.h"
#include "platform/core/Engine.h"
#include "snake/Snake.h"

namespace coil {

void Head::Fields(FieldVisitor& v) {
    v.Field("snake", snake);
}

void Head::Awake() {
    headPart = gameObject()->GetComponentInChildren<AnyBodyPart>();
    headElement = gameObject()->GetComponent<GridElement>();
}

void Head::FixedUpdate() {
    if (!headPart || !headElement || !snake) return;
    const float now = engine().time().time;
    if (now - headPart->birthTime < kGracePeriod) return;

    const Vec3 p = headElement->worldPosition;
    const Snake* self = snake.get();
    float best = kMaxFloat;
    GridElement* found = nullptr;
    // Straight from the cells. The own-snake test reads the element only, so most of the own
    // body around the head is passed over without a look at its marker.
    const CellGrid& grid = Match::Of(engine()).grid;
    const CellGrid::Window window = grid.WindowAround(p, kQueryCellRadius);
    grid.PrefetchElements(window);  // their misses overlap rather than come one after another
    grid.ForEachIn(window, false, [&](GridElement& r) {
        const AnyBodyPart* part = r.anyBodyPart;
        if (part == nullptr) return;
        if (r.owner.stored() == self && r.owner == self) return;  // a liveness check only for own parts
        if (now - part->birthTime < kGracePeriod) return;
        const Vec3 delta = r.worldPosition - p;
        const float d = glm::dot(delta, delta);
        if (d < best) {
            found = &r;
            best = d;
        }
    });
    if (found != nullptr) nearestElement = found;

    GridElement* nearest = nearestElement.get();
    if (nearest == nullptr) return;
    if (!headElement->Touches(*nearest)) return;
    const AnyBodyPart* otherPart = nearest->gameObject()->GetComponent<AnyBodyPart>();
    Snake* other = otherPart != nullptr ? otherPart->Snake.get() : nullptr;
    if (nearest->gameObject()->GetComponent<Head>() != nullptr) {
        // Heads meet: only the strictly lower score dies.
        if (other == nullptr || snake->score >= other->score) return;
    }
    snake->Die(other);
}

}  // namespace coil
