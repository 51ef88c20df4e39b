#pragma once
// The look of one snake on the choice panel: its parts drawn in the snake's own colours, dimmed
// with a lock and the length that unlocks it while the best length is below it, and a highlight
// on the snake a tap on the start control would give. The lock is information only: its button
// calls Tap, which chooses the snake (SnakeChoiceButton), locked or not, and names it on the
// message line, which outlives the panel.
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"

namespace coil {

class Label;
class SnakeChoiceButton;

class SnakeSwatch : public ComponentT<SnakeSwatch> {
  public:
    static constexpr const char* kTypeName = "SnakeSwatch";

    Ref<SnakeChoiceButton> choice;
    std::vector<Ref<GameObject>> parts;  // images: the head first, then body parts, the tail last
    Ref<GameObject> lockMark;            // shown while locked
    Ref<Label> lockText;                 // the length that unlocks it
    Ref<GameObject> highlight;           // shown on the snake a start would give
    Ref<Label> title;                    // the snake's name under its swatch
    Ref<Label> message;                  // "Reach 500 to unlock", "Playing as Mint"
    float lockedAlpha = 0.35f;           // the parts' opacity while locked

    void Fields(FieldVisitor& v) override;
    void Start() override;
    bool CallOperation(std::string_view name) override;

    void Tap();
    bool locked() const { return best_ < pointCount_; }
    int32_t pointCount() const { return pointCount_; }

  private:
    int32_t best_ = 0;
    int32_t pointCount_ = 0;
};

}  // namespace coil
