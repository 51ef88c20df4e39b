#pragma once
// On an element nested below a direct child of a Canvas: while the canvas is mirrored, the
// element takes the other side of its parent (an arrow that points at a corner). Direct
// children of a Canvas always change sides; nested ones keep theirs unless they carry this.
#include "platform/core/Component.h"

namespace coil {

class MirrorPlace : public ComponentT<MirrorPlace> {
  public:
    static constexpr const char* kTypeName = "MirrorPlace";

    void Fields(FieldVisitor&) override {}
};

}  // namespace coil
