#pragma once
// The start screen's best length, read from "reachedScore" as the screen comes up; empty until
// there is one.
#include "platform/core/GameObject.h"

namespace coil {

class Label;

class StartScreen : public ComponentT<StartScreen> {
  public:
    static constexpr const char* kTypeName = "StartScreen";

    Ref<Label> best;

    void Fields(FieldVisitor& v) override { v.Field("best", best); }
    void Start() override;
};

}  // namespace coil
