#pragma once
// A trigger volume along the arena's boundary: any snake whose collider enters it dies.
#include "platform/core/GameObject.h"

namespace coil {

class Wall : public ComponentT<Wall> {
  public:
    static constexpr const char* kTypeName = "Wall";

    void Awake() override;  // joins the match's arena with its collider
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace coil
