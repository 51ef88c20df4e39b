#pragma once
// Starts the social client each time its object starts, so on every scene load.
#include "platform/core/GameObject.h"

namespace coil {

class SocialStarter : public ComponentT<SocialStarter> {
  public:
    static constexpr const char* kTypeName = "SocialStarter";

    void Start() override;
};

}  // namespace coil
