#pragma once
// Makes a prompt pulse: its scale swings between its own scale and scaleMultip, forever.
#include "platform/core/GameObject.h"

namespace coil {

class TapText : public ComponentT<TapText> {
  public:
    static constexpr const char* kTypeName = "TapText";

    float scaleMultip = 0;  // absolute target scale on all axes
    float scaleTime = 0;    // seconds per swing
    Ease ease = Ease::Linear;

    void Fields(FieldVisitor& v) override;
    void Start() override;
};

}  // namespace coil
