#pragma once
// Trigger contacts. (Placeholder until the contact system lands.)
namespace coil {
class Collider;
class PhysicsWorld {
public:
    void Step() {}
};
}  // namespace coil
