#pragma once
// One edible item on the ground: a stock item of the food field or a corpse piece. A snake's
// head touching it makes the snake eat it; what happens to the item then is up to `eaten`.
#include <cstdint>

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"

namespace coil {

class Food : public ComponentT<Food> {
  public:
    static constexpr const char* kTypeName = "Food";

    int32_t nutrition = 0;
    bool Static = false;  // position held as a stored value rather than read from the transform
    TemplateRef particlesTemplate = nullptr;
    Event<Food&> eaten;

    void Fields(FieldVisitor& v) override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace coil
