#include "platform/ui/TextGrow.h"

#include "platform/core/GameObject.h"

namespace coil {

void TextGrow::Grow(Vec2 growth) {
    if (!recorded_ && growth == Vec2(1.0f)) return;
    if (!recorded_) authoredScale_ = transform()->localScale();
    recorded_ = true;
    grown_ = growth;
    const Vec3 want(authoredScale_.x * growth.x, authoredScale_.y * growth.y, authoredScale_.z);
    if (transform()->localScale() != want) transform()->SetLocalScale(want);
}

float TextGrow::Of(const GameObject& g) {
    float k = 1.0f;
    for (const Transform* t = &g.transform(); t != nullptr; t = t->parent())
        if (const TextGrow* grow = t->gameObject()->GetComponent<TextGrow>()) k *= grow->grown().y;
    return k;
}

}  // namespace coil
