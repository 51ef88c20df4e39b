#pragma once
// Marker on every head, body segment and tail: which snake the part belongs to and when it
// was created.
#include "platform/core/GameObject.h"

namespace coil {

class Snake;

class AnyBodyPart : public ComponentT<AnyBodyPart> {
  public:
    static constexpr const char* kTypeName = "AnyBodyPart";

    Ref<coil::Snake> Snake;  // owner: the first Snake on this object or an ancestor
    float birthTime = 0.0f;

    void Awake() override;
    bool CallOperation(std::string_view name) override;

  private:
    // Tells the element beside it which part and snake it is.
    void HandOver();
};

}  // namespace coil
