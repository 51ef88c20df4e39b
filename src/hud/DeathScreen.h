#pragma once
// The end screen: names the next score goal, fades the goal tier's images in, then fills
// them toward the share of the goal the run reached. Inactive until Activate.
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"

namespace coil {

class Label;
class Image;

class DeathScreen : public ComponentT<DeathScreen> {
  public:
    static constexpr const char* kTypeName = "DeathScreen";

    float time = 0;                             // fade-in, seconds
    float fillTime = 0;                         // fill, seconds
    std::vector<Ref<GameObject>> whatToEnable;  // one per tier: 500, 2500, 7000
    Ref<Label> text;

    int32_t finalScore = 0;
    int32_t tierIndex = 2;
    int32_t goal = 0;  // 0: above every goal
    std::vector<Ref<Image>> tierImages;

    void Fields(FieldVisitor& v) override;
    std::function<bool()> MakeSequence(std::string_view name) override;

    void Activate(int32_t score);

  private:
    std::function<bool()> Core();
    std::function<bool()> Fill();
};

}  // namespace coil
