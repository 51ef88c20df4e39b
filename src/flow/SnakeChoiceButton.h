#pragma once
// A button of the choice panel: picks its snake for the run, whatever the best length.
#include "platform/core/GameObject.h"

namespace coil {

class TapStart;

class SnakeChoiceButton : public ComponentT<SnakeChoiceButton> {
  public:
    static constexpr const char* kTypeName = "SnakeChoiceButton";

    TemplateRef snake = nullptr;
    Ref<GameObject> snakeChoicePanel;
    Ref<TapStart> tapStart;

    void Fields(FieldVisitor& v) override;
    bool CallOperation(std::string_view name) override;

    void ChooseSnake();
};

}  // namespace coil
