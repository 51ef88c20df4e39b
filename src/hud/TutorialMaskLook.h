#pragma once
// The tutorial's highlight keeps its look while it marks the food or the rival; when the kill
// stage shows it again where the rival stage left it, it turns into a faint trace, so that the
// scope is the one target on screen. Sits on the tutorial's object, which is active whenever a
// stage can show, so the look is right on the first frame of the stage.
// While the end screen is up nothing of a stage is drawn, whatever the tutorial's state: the
// end screen always wins. The stage still takes the taps that miss the end screen's buttons.
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"

namespace coil {

class Image;
class MonoTutorial;

class TutorialMaskLook : public ComponentT<TutorialMaskLook> {
  public:
    static constexpr const char* kTypeName = "TutorialMaskLook";

    Ref<MonoTutorial> tutorial;
    Ref<Image> mask;  // the mask's image
    Color killStageColor{1, 1, 1, 0.04f};
    Ref<GameObject> endScreen;
    std::vector<Ref<GameObject>> stages;  // each with a UiGroup

    void Fields(FieldVisitor& v) override;
    void LateUpdate() override;

  private:
    bool recorded_ = false;
    Color authored_;
};

}  // namespace coil
