#include "snake/SnakeLook.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Highlight.h"
#include "snake/AnyBodyPart.h"
#include "snake/Head.h"
#include "snake/Snake.h"

namespace coil {

void SnakeLook::Awake() {
    highlight_ = gameObject()->AddComponent<Highlight>();
    highlight_->glowColor = kPlayerGlow;
}

float SnakeLook::ShimmerAt(float age) {
    if (!(age >= 0.0f) || age >= Head::kGracePeriod) return 0.0f;
    constexpr float kTwoPi = 6.2831853f;
    return kShimmerBrightness * (0.5f - 0.5f * std::cos(kTwoPi * age / kShimmerPeriod));
}

void SnakeLook::LateUpdate() {
    Highlight* highlight = highlight_.get();
    const Snake* snake = gameObject()->GetComponent<Snake>();
    if (highlight == nullptr || snake == nullptr) return;
    // The head's own birth time is the clock its contact check uses.
    const Transform* head = snake->head.get();
    const AnyBodyPart* part = head != nullptr ? head->gameObject()->GetComponent<AnyBodyPart>() : nullptr;
    highlight->brightness = part != nullptr ? ShimmerAt(engine().time().time - part->birthTime) : 0.0f;
    highlight->glowWidth = snake->player ? kPlayerGlowWidth : 0.0f;
}

}  // namespace coil
