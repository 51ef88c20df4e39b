#include "platform/ui/Button.h"

#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiRect.h"

namespace coil {

bool Button::Tap() {
    const std::string who = "Button " + gameObject()->name + ": ";
    GameObject* obj = target.get();
    if (ButtonTaps& taps = engine().GameOwned<ButtonTaps>(); taps.noted) {
        const UiRect* rect = gameObject()->GetComponent<UiRect>();
        taps.at.push_back(rect != nullptr ? rect->center() : Vec2(0.0f));
    }
    if (obj == nullptr) {
        engine().Log(who + "no target object to run \"" + operation + "\" on");
        return false;
    }
    for (const auto& c : obj->components()) {
        if (c->TypeName() != targetType) continue;
        if (c->CallOperation(operation)) {
            PlaySound(engine(), SoundId::Tap);
            return true;
        }
        engine().Log(who + targetType + " on " + obj->name + " has no operation \"" + operation + "\"");
        return false;
    }
    engine().Log(who + obj->name + " has no " + targetType + " component");
    return false;
}

Button* Button::HitTest(Engine& engine, Vec2 screenPoint) {
    std::vector<Button*> buttons;
    engine.FindObjectsOfType(buttons);  // active ones, hierarchy order
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        const UiRect* rect = (*it)->gameObject()->GetComponent<UiRect>();
        if (rect != nullptr && rect->Contains(screenPoint)) return *it;
    }
    return nullptr;
}

}  // namespace coil
