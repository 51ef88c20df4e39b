#pragma once
// Marks an object (and the colliders below it that have no nearer body) as moving: only
// pairs with at least one body are tested for trigger contacts.
#include "platform/core/Component.h"

namespace coil {

class Rigidbody : public ComponentT<Rigidbody> {
  public:
    static constexpr const char* kTypeName = "Rigidbody";
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace coil
