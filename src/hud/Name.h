#pragma once
// Keeps a snake's name label lying flat, top toward world +z, whatever the snake's heading.
#include "platform/core/GameObject.h"

namespace coil {

class Name : public ComponentT<Name> {
  public:
    static constexpr const char* kTypeName = "Name";

    void Update() override;
};

}  // namespace coil
