#pragma once
// On a UI label in a narrow column (a name on the leaderboard): with a bigger text size its text
// grows only as far as its UiRect's width holds it, and never below its authored size, so that a
// long name does not run into the column beside it. At the authored size it does nothing.
#include "platform/core/Component.h"

namespace coil {

class TextFit : public ComponentT<TextFit> {
  public:
    static constexpr const char* kTypeName = "TextFit";

    void Fields(FieldVisitor&) override {}
};

}  // namespace coil
