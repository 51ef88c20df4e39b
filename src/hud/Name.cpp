#include "hud/Name.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"

namespace coil {

// Overwrites the rotation inherited from the turning snake every frame.
void Name::Update() {
    // Worked out once: every label turns flat again every frame.
    static const Quat kFlat = FromEuler(90.0f, 0.0f, 0.0f);
    transform()->SetRotation(kFlat);
}

float Name::FadeAt(float pixels, float screenHeight) {
    const float near = kFadeNear * screenHeight, far = kFadeFar * screenHeight;
    if (!(pixels < far)) return 1.0f;
    if (pixels <= near) return kFadedAlpha;
    const float t = (pixels - near) / (far - near);
    return kFadedAlpha + (1.0f - kFadedAlpha) * t * t * (3.0f - 2.0f * t);
}

// After the frame's moves, so the camera and the heads are where this frame draws them.
void Name::LateUpdate() {
    if (!found_) {
        label_ = gameObject()->GetComponent<Label>();
        snake_ = gameObject()->GetComponentInParent<Snake>();
        found_ = true;
    }
    Label* label = label_.get();
    const Snake* own = snake_.get();
    if (label == nullptr || own == nullptr) return;
    if (own->player) {
        if (!scaled_) transform()->SetLocalScale(transform()->localScale() * kPlayerLabelScale);
        scaled_ = true;
        label->fade = 1.0f;
        return;
    }
    const Snake* player = SnakeRegistry::Of(engine()).Player(engine().time().frameCount);
    const Camera* camera = Camera::main(engine());
    const Transform* head = player != nullptr ? player->head.get() : nullptr;
    if (head == nullptr || camera == nullptr) {
        label->fade = 1.0f;
        return;
    }
    const Vec3 here = camera->WorldToScreenPoint(transform()->position());
    const Vec3 there = camera->WorldToScreenPoint(head->position());
    // Behind the camera a projection means nothing.
    if (here.z <= 0.0f || there.z <= 0.0f) {
        label->fade = 1.0f;
        return;
    }
    label->fade = FadeAt(glm::length(Vec2(here.x - there.x, here.y - there.y)), engine().screenSize.y);
}

}  // namespace coil
