#pragma once
// Fades everything drawn at and below its object by `alpha`; at 0 none of it is drawn. Only
// the look changes: the objects stay active and their buttons keep their place.
#include "platform/core/Component.h"

namespace coil {

class UiGroup : public ComponentT<UiGroup> {
  public:
    static constexpr const char* kTypeName = "UiGroup";

    float alpha = 1.0f;

    void Fields(FieldVisitor& v) override { v.Field("alpha", alpha, {0.0f, 1.0f}); }
};

}  // namespace coil
