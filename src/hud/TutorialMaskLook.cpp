/*
 * Sets the stage groups' opacity from the end screen's state, then the mask's colour from the
 * tutorial's kill flag. The groups come first, so they are updated even without a mask or
 * tutorial.
 */
#include "hud/TutorialMaskLook.h"

#include "hud/MonoTutorial.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiGroup.h"

namespace coil {

void TutorialMaskLook::Fields(FieldVisitor& v) {
    v.Field("tutorial", tutorial);
    v.Field("mask", mask);
    v.Field("killStageColor", killStageColor);
    v.Field("endScreen", endScreen);
    v.Field("stages", stages);
}

void TutorialMaskLook::LateUpdate() {
    const GameObject* end = endScreen.get();
    const float shown = end != nullptr && end->activeInHierarchy() ? 0.0f : 1.0f;
    for (const Ref<GameObject>& g : stages)
        if (GameObject* o = g.get())
            if (UiGroup* group = o->GetComponent<UiGroup>()) group->alpha = shown;
    Image* img = mask.get();
    const MonoTutorial* t = tutorial.get();
    if (img == nullptr || t == nullptr) return;
    if (!recorded_) {
        // The colour is recorded before the first write below, which could otherwise replace it
        // with killStageColor.
        recorded_ = true;
        authored_ = img->color;
    }
    img->color = t->killStageShown ? killStageColor : authored_;
}

}  // namespace coil
