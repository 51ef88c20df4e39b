#pragma once
// A look laid over every round part below its object: a soft glow of its own colour behind
// each part, and a brightening of the parts themselves. Whoever owns the object sets the
// values each frame; drawing is all this does.
#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace coil {

class Highlight : public ComponentT<Highlight> {
  public:
    static constexpr const char* kTypeName = "Highlight";

    Color glowColor{1, 1, 1, 0.8f};
    float glowWidth = 0.0f;   // world units the glow reaches beyond each part; 0 draws none
    float brightness = 0.0f;  // 0 leaves the parts' colours, 1 turns them white

    void Fields(FieldVisitor& v) override {
        v.Field("glowColor", glowColor);
        v.Field("glowWidth", glowWidth, {0.0f, 10.0f});
        v.Field("brightness", brightness, {0.0f, 1.0f});
    }
};

}  // namespace coil
