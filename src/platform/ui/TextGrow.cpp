/*
 * Grow works from the recorded authored scale and the ungrown place, so repeated calls do not add
 * up; Of multiplies the growth in height along a chain of parents.
 */
#include "platform/ui/TextGrow.h"

#include "platform/core/GameObject.h"
#include "platform/ui/UiRect.h"

namespace coil {

void TextGrow::Grow(Vec2 growth, bool fromEdge) {
    // Once a scale is recorded, a growth of 1 has to run through, to bring the authored scale
    // back.
    if (!recorded_ && growth == Vec2(1.0f)) return;
    if (!recorded_) authoredScale_ = transform()->localScale();
    recorded_ = true;
    grown_ = growth;
    const Vec3 want(authoredScale_.x * growth.x, authoredScale_.y * growth.y, authoredScale_.z);
    if (transform()->localScale() != want) transform()->SetLocalScale(want);
    if (!fromEdge) return;
    const UiRect* r = gameObject()->GetComponent<UiRect>();
    if (r == nullptr || r->anchor == Vec2(0.5f)) return;
    Transform* t = transform();
    // Moved since (a turn, game code): that is where it stands ungrown now.
    if (!placed_ || Vec2(t->localPosition()) != *placed_) ungrown_ = Vec2(t->localPosition());
    // At scale 1, anchored left (0), 100 wide and grown by 1.5, the centre moves by -0.5 * 100 *
    // -0.5 = 25, just what the half width gains (50 to 75).
    const Vec2 at = ungrown_ + (r->anchor - 0.5f) * r->size * (Vec2(1.0f) - growth);
    placed_ = at;
    if (Vec2(t->localPosition()) != at) t->SetLocalPosition({at.x, at.y, t->localPosition().z});
}

float TextGrow::Of(const GameObject& g) {
    float k = 1.0f;
    // Starts at g itself, so its own TextGrow counts too.
    for (const Transform* t = &g.transform(); t != nullptr; t = t->parent())
        if (const TextGrow* grow = t->gameObject()->GetComponent<TextGrow>()) k *= grow->grown().y;
    return k;
}

}  // namespace coil
