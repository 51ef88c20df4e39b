/*
 * Swaps an element between its portrait and landscape values, acting only when the orientation
 * changes.
 */
#include "platform/ui/LandscapeRect.h"

#include "platform/core/GameObject.h"
#include "platform/ui/UiRect.h"

namespace coil {

void LandscapeRect::Turn(bool landscape, bool local) {
    if (landscape == turned_) return;
    UiRect* rect = gameObject()->GetComponent<UiRect>();
    Transform* t = transform();
    // Taken on the first turn only, while the element still has its portrait values; every turn
    // back restores these. Without a UiRect only the position is kept.
    if (!recorded_) {
        recorded_ = true;
        if (rect != nullptr) portraitSize_ = rect->size;
        portraitPosition_ = Vec2(t->localPosition());
    }
    turned_ = landscape;
    if (rect != nullptr) rect->size = landscape ? size : portraitSize_;
    if (local) {
        const Vec2 p = landscape ? position : portraitPosition_;
        t->SetLocalPosition({p.x, p.y, t->localPosition().z});
    }
}

}  // namespace coil
