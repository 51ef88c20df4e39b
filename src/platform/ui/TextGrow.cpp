#include "platform/ui/TextGrow.h"

#include "platform/core/GameObject.h"

namespace coil {

void TextGrow::Grow(float scale) {
    if (!recorded_ && scale == 1.0f) return;
    if (!recorded_) authoredScale_ = transform()->localScale();
    recorded_ = true;
    grown_ = scale;
    const Vec3 want(authoredScale_.x * scale, authoredScale_.y * scale, authoredScale_.z);
    if (transform()->localScale() != want) transform()->SetLocalScale(want);
}

float TextGrow::Of(const GameObject& g) {
    float k = 1.0f;
    for (const Transform* t = &g.transform(); t != nullptr; t = t->parent())
        if (const TextGrow* grow = t->gameObject()->GetComponent<TextGrow>()) k *= grow->grown();
    return k;
}

}  // namespace coil
