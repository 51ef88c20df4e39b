#include "flow/SnakeChoiceButton.h"

#include "flow/TapStart.h"
#include "platform/core/Engine.h"

namespace coil {

void SnakeChoiceButton::Fields(FieldVisitor& v) {
    v.Field("snake", snake);
    v.Field("snakeChoicePanel", snakeChoicePanel);
    v.Field("tapStart", tapStart);
}

bool SnakeChoiceButton::CallOperation(std::string_view name) {
    if (name != "ChooseSnake") return false;
    ChooseSnake();
    return true;
}

// After the tap the start control is gone and the choice changes nothing.
void SnakeChoiceButton::ChooseSnake() {
    if (TapStart* t = tapStart.get()) t->forcedSnake = snake;
    engine().Destroy(snakeChoicePanel.get());
}

}  // namespace coil
