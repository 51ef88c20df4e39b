#include "hud/TapText.h"

#include "platform/core/Engine.h"
#include "platform/tween/Tweens.h"

namespace coil {

void TapText::Fields(FieldVisitor& v) {
    v.Field("scaleMultip", scaleMultip);
    v.Field("scaleTime", scaleTime, {0.0f, kMaxFloat});
    v.Field("ease", ease);
}

// The tween ends with the object; nothing here stops it.
void TapText::Start() {
    TweenPtr pulse = engine().tweens().LocalScale(*transform(), Vec3(scaleMultip), scaleTime);
    pulse->SetEase(ease);
    pulse->SetLoops(-1, LoopType::Yoyo);
}

}  // namespace coil
