#include "hud/TutorialMaskLook.h"

#include "hud/MonoTutorial.h"
#include "platform/ui/Image.h"

namespace coil {

void TutorialMaskLook::Fields(FieldVisitor& v) {
    v.Field("tutorial", tutorial);
    v.Field("mask", mask);
    v.Field("killStageColor", killStageColor);
}

void TutorialMaskLook::LateUpdate() {
    Image* img = mask.get();
    const MonoTutorial* t = tutorial.get();
    if (img == nullptr || t == nullptr) return;
    if (!recorded_) {
        recorded_ = true;
        authored_ = img->color;
    }
    img->color = t->killStageShown ? killStageColor : authored_;
}

}  // namespace coil
