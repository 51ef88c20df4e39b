#pragma once
// A tappable area (the object's UiRect) that runs an operation by name on a component of
// the target object, the way a click binding in an editor would.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace coil {

// The buttons tapped since the host last took them, at their centres in UI points: what a run's
// record keeps of the taps. Noted only while `noted` is on (one per engine, Engine::GameOwned).
struct ButtonTaps {
    bool noted = false;
    std::vector<Vec2> at;
};

class Button : public ComponentT<Button> {
  public:
    static constexpr const char* kTypeName = "Button";

    Ref<GameObject> target;
    std::string targetType;  // TypeName() of the component on target
    std::string operation;   // passed to that component's CallOperation

    void Fields(FieldVisitor& v) override {
        v.Field("target", target);
        v.Field("targetType", targetType);
        v.Field("operation", operation);
    }

    // Runs the bound operation once; false, with a log line naming what is missing, when it cannot.
    bool Tap();

    // The top-most (latest in hierarchy order) active button whose UiRect holds the point, or null.
    static Button* HitTest(Engine& engine, Vec2 screenPoint);
};

}  // namespace coil
