/*
 * Tints a wall's rim by the distance of the player's head. Start takes the collider, the renderer
 * and its resting colour; LateUpdate turns distance into a target through GlowAt, eases glow_
 * towards it and mixes the two colours. Without a live player the target is zero, so the rim fades
 * to rest.
 */
#include "snake/WallGlow.h"

#include <algorithm>
#include <cmath>

#include "platform/core/DetMath.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"

namespace coil {

void WallGlow::Fields(FieldVisitor& v) {
    v.Field("glowDistance", glowDistance, {0.0f, 1000.0f});
    v.Field("fullDistance", fullDistance, {0.0f, 1000.0f});
    v.Field("glowColor", glowColor);
}

void WallGlow::Start() {
    wall_ = gameObject()->GetComponentInParent<Collider>();
    rim_ = gameObject()->GetComponent<MeshRenderer>();
    if (rim_) rest_ = rim_->color;
    if (!wall_ || !rim_)
        engine().Log("WallGlow: needs a MeshRenderer of its own and a wall Collider above it");
}

float WallGlow::GlowAt(float distance) const {
    if (distance <= fullDistance) return 1.0f;
    if (distance >= glowDistance) return 0.0f;
    // The two returns above leave only distances strictly between the limits, so the divisor is
    // positive even when the fields could be equal. With limits 1 and 5, distance 4 gives t = 0.25
    // and a glow of about 0.16.
    const float t = (glowDistance - distance) / (glowDistance - fullDistance);
    return t * t * (3.0f - 2.0f * t);
}

void WallGlow::LateUpdate() {
    if (!wall_ || !rim_) return;
    if (!player_) {
        // Found once per run: only one snake is the player's.
        player_ = SnakeRegistry::Of(engine()).Player();
    }
    float target = 0.0f;
    if (Snake* s = player_.get(); s != nullptr && s->head && !s->dead()) {
        const Bounds b = wall_->bounds();
        const Vec3 h = s->head->position();
        // Zero while the head is within the box's span on that axis, otherwise the gap to the
        // nearer side; height is ignored.
        const float dx = std::max({b.min.x - h.x, 0.0f, h.x - b.max.x});
        const float dz = std::max({b.min.z - h.z, 0.0f, h.z - b.max.z});
        target = GlowAt(std::sqrt(dx * dx + dz * dz));
    }
    // Quick to light, a little slower to fade, so a graze does not flicker.
    const float dt = engine().time().deltaTime;
    const float rate = target > glow_ ? 12.0f : 4.0f;
    // The exponential makes the easing depend on elapsed time rather than on the number of frames.
    glow_ += (target - glow_) * (1.0f - det::Exp(-rate * dt));
    // Easing only approaches its target; the snap lets the rim return to exactly its resting
    // colour.
    if (std::fabs(glow_ - target) < 1e-4f) glow_ = target;
    auto mix = [&](float a, float b) { return a + (b - a) * glow_; };
    rim_->color = Color{mix(rest_.r, glowColor.r), mix(rest_.g, glowColor.g), mix(rest_.b, glowColor.b),
                        mix(rest_.a, glowColor.a)};
}

}  // namespace coil
