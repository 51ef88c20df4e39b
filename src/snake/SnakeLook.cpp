/*
 * Sets the highlight and stripe colours of each snake from its current state. Start finds the
 * snake and its head marker, then joins a batch shared by the looks; one late pass per frame reads
 * the clock and the reduced-motion setting once and calls Show on every member. Disabling leaves
 * the batch, and enabling again rejoins it.
 */
#include "snake/SnakeLook.h"

#include <algorithm>
#include <cmath>

#include "platform/core/DetMath.h"
#include "platform/core/Engine.h"
#include "platform/render/Highlight.h"
#include "platform/render/MeshRenderer.h"
#include "snake/AnyBodyPart.h"
#include "snake/Head.h"
#include "snake/Snake.h"
#include "snake/SnakeStripes.h"

namespace coil {

void SnakeLook::Awake() {
    highlight_ = gameObject()->AddComponent<Highlight>();
    highlight_->glowColor = kPlayerGlow;
}

float SnakeLook::ShimmerAt(float age) {
    // The negated test also turns away NaN, along with the -1 that Show passes when there is no
    // head marker.
    if (!(age >= 0.0f) || age >= Head::kGracePeriod) return 0.0f;
    constexpr float kTwoPi = 6.2831853f;
    // A raised cosine that starts dark: at age 0 it gives 0, at 0.125 s the cosine is -1 and the
    // result peaks at 0.55, and at 0.25 s it is back to 0.
    return kShimmerBrightness * (0.5f - 0.5f * det::Cos(kTwoPi * age / kShimmerPeriod));
}

void SnakeLook::Start() {
    snake_ = gameObject()->GetComponent<Snake>();
    // The head's own birth time is the clock its contact check uses.
    if (const Snake* snake = snake_.get(); snake != nullptr && snake->head)
        headPart_ = snake->head->gameObject()->GetComponent<AnyBodyPart>();
    ComponentBatch<SnakeLook>::Of(engine()).Join(*this);
}

void SnakeLook::OnEnable() {
    // Before Start the references are not yet looked up, so the first join is left to Start and
    // only later enables join here.
    if (isStarted()) ComponentBatch<SnakeLook>::Of(engine()).Join(*this);
}

void SnakeLook::OnDisable() {
    ComponentBatch<SnakeLook>::LeaveAny(engine(), *this);
}

void SnakeLook::AddPasses(Engine& engine, ComponentBatch<SnakeLook>& looks) {
    engine.AddScenePass(Engine::Phase::Late, engine.ExecutionOrder(kTypeName), [&engine, &looks] {
        const float time = engine.time().time;
        const bool reducedMotion = engine.reducedMotion;
        for (SnakeLook* look : looks.members()) look->Show(time, reducedMotion);
    });
}

void SnakeLook::Show(float time, bool reducedMotion) {
    Highlight* highlight = highlight_.get();
    const Snake* snake = snake_.get();
    if (highlight == nullptr || snake == nullptr) return;
    const AnyBodyPart* part = headPart_.get();
    const float age = part != nullptr ? time - part->birthTime : -1.0f;
    // Reduced motion: the grace period shows as a steady glow rather than a flicker.
    highlight->brightness = !reducedMotion                            ? ShimmerAt(age)
                            : age >= 0.0f && age < Head::kGracePeriod ? kShimmerBrightness * 0.5f
                                                                      : 0.0f;
    // Read anew each frame, so a change of the player flag after set-up still shows.
    highlight->glowWidth = snake->player ? kPlayerGlowWidth : 0.0f;
    const SnakeStripes* stripes = gameObject()->GetComponent<SnakeStripes>();
    if (stripes == nullptr) return;
    striped_ = std::min(striped_, snake->bodyParts.size());
    // Resumes where the last frame stopped, so each segment is coloured once and a frame without
    // growth costs nothing here.
    for (; striped_ < snake->bodyParts.size(); ++striped_) {
        if (!stripes->Striped(striped_)) continue;
        if (const Transform* t = snake->bodyParts[striped_].get())
            if (MeshRenderer* r = t->gameObject()->GetComponentInChildren<MeshRenderer>())
                r->color = stripes->color;
    }
}

}  // namespace coil
