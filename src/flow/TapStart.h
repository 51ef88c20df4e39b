#pragma once
// The start control: one tap creates the player's controller with the snake type unlocked
// by the best length (or the one picked on the choice panel), then removes the control.
#include "platform/core/GameObject.h"

namespace coil {

class Label;
struct SnakeTypesKeeperSO;

class TapStart : public ComponentT<TapStart> {
  public:
    static constexpr const char* kTypeName = "TapStart";

    TemplateRef playerTemplate = nullptr;
    Ref<Label> text;  // the length label, handed to the controller
    const SnakeTypesKeeperSO* snakeTypesKeeper = nullptr;
    TemplateRef forcedSnake = nullptr;  // set by the choice panel

    void Fields(FieldVisitor& v) override;
    bool CallOperation(std::string_view name) override;

    void Activate();

  private:
    bool activated_ = false;  // the object lives on until the end of the frame
};

}  // namespace coil
