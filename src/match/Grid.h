#pragma once
// The scene's grid set-up: at its awake the match's arena takes the ground's size and the
// match's cell grid is built from it (see CellGrid).
#include "platform/core/GameObject.h"

namespace coil {

class Grid : public ComponentT<Grid> {
  public:
    static constexpr const char* kTypeName = "Grid";

    Ref<Transform> groundTransform;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
};

}  // namespace coil
