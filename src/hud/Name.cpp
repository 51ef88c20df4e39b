/*
 * Keeps snakes' name labels readable with two passes per frame over a shared batch. Start and
 * OnEnable put a label into the batch and OnDisable takes it out. The update pass sets the
 * rotation; the late pass measures the player's head once into a View and hands it to Fade, which
 * sets each label's opacity.
 */
#include "hud/Name.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/ui/Label.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"

namespace coil {

void Name::Start() {
    ComponentBatch<Name>::Of(engine()).Join(*this);
}

void Name::OnEnable() {
    // Before Start has run, joining is left to Start; this covers a later re-enable.
    if (isStarted()) ComponentBatch<Name>::Of(engine()).Join(*this);
}

void Name::OnDisable() {
    ComponentBatch<Name>::LeaveAny(engine(), *this);
}

void Name::AddPasses(Engine& engine, ComponentBatch<Name>& names) {
    const int order = engine.ExecutionOrder(kTypeName);
    // Overwrites the rotation inherited from the turning snake every frame.
    engine.AddScenePass(Engine::Phase::Update, order, [&names] {
        static const Quat kFlat = FromEuler(90.0f, 0.0f, 0.0f);
        for (Name* name : names.members()) name->transform()->SetRotation(kFlat);
    });
    engine.AddScenePass(Engine::Phase::Late, order, [&engine, &names] {
        if (names.members().empty()) return;
        View view;
        view.camera = Camera::main(engine);
        const Snake* player = SnakeRegistry::Of(engine).Player(engine.time().frameCount);
        const Transform* head = player != nullptr ? player->head.get() : nullptr;
        if (head != nullptr && view.camera != nullptr) {
            view.playerHead = view.camera->WorldToScreenPoint(head->position());
            // Behind the camera a projection means nothing.
            view.hasPlayer = view.playerHead.z > 0.0f;
        }
        for (Name* name : names.members()) name->Fade(view);
    });
}

float Name::FadeAt(float pixels, float screenHeight) {
    const float near = kFadeNear * screenHeight, far = kFadeFar * screenHeight;
    // The negated test also sends a NaN distance or a screen height of 0 to full opacity, before
    // the division below.
    if (!(pixels < far)) return 1.0f;
    if (pixels <= near) return kFadedAlpha;
    // On a screen 1000 high the limits are 60 and 160, so 110 pixels gives t = 0.5 and an opacity
    // of 0.15 + 0.85 * 0.5 = 0.575.
    const float t = (pixels - near) / (far - near);
    return kFadedAlpha + (1.0f - kFadedAlpha) * t * t * (3.0f - 2.0f * t);
}

void Name::Fade(const View& view) {
    if (!found_) {
        label_ = gameObject()->GetComponent<Label>();
        snake_ = gameObject()->GetComponentInParent<Snake>();
        // Set even when a lookup finds nothing, so the search runs once per label.
        found_ = true;
    }
    Label* label = label_.get();
    const Snake* own = snake_.get();
    if (label == nullptr || own == nullptr) return;
    if (own->player) {
        // The factor multiplies the current scale, so without scaled_ the label would grow every
        // frame.
        if (!scaled_) transform()->SetLocalScale(transform()->localScale() * kPlayerLabelScale);
        scaled_ = true;
        label->fade = 1.0f;
        return;
    }
    if (!view.hasPlayer) {
        label->fade = 1.0f;
        return;
    }
    const Vec3 here = view.camera->WorldToScreenPoint(transform()->position());
    if (here.z <= 0.0f) {
        label->fade = 1.0f;
        return;
    }
    const Vec3& there = view.playerHead;
    label->fade = FadeAt(glm::length(Vec2(here.x - there.x, here.y - there.y)), engine().screenSize.y);
}

}  // namespace coil
