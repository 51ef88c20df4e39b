#pragma once
// A snake type's cue beside its colour, for players who cannot tell the colours apart: every
// `every` segments one is drawn in `color`. Data only; SnakeLook paints it.
#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace coil {

class SnakeStripes : public ComponentT<SnakeStripes> {
  public:
    static constexpr const char* kTypeName = "SnakeStripes";

    int every = 2;
    Color color{0, 0, 0, 1};

    void Fields(FieldVisitor& v) override;
    // Whether segment `index` (0 right behind the head) is one of the stripes.
    bool Striped(size_t index) const { return every > 0 && (index + 1) % static_cast<size_t>(every) == 0; }
};

}  // namespace coil
