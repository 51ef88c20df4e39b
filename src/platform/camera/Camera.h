#pragma once
// Perspective camera looking along its transform's forward (+z), left-handed world, y up.
#include <array>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/physics/Bounds.h"

namespace coil {

// Points p with dot(normal, p) + distance >= 0 are on the inner side.
struct Plane {
    Vec3 normal{0, 0, 1};
    float distance = 0;
    float GetDistanceToPoint(const Vec3& p) const { return glm::dot(normal, p) + distance; }
};

// Execution orders that put the camera follow and shake after every game late pass.
inline constexpr int kPositionConstraintOrder = 1000;
inline constexpr int kCameraShakerOrder = 1001;
// The game calls this before it creates its scene objects: orders are read when a component is attached.
void RegisterCameraExecutionOrder(Engine& engine);

class Camera : public ComponentT<Camera> {
  public:
    static constexpr const char* kTypeName = "Camera";

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    // On a screen wider than tall the height then shows what a portrait screen of this aspect
    // (width / height) shows across its width, so turning a phone does not shrink the world to
    // its short side. 0 keeps fieldOfView vertical on every screen.
    float portraitAspect = 0.0f;

    void Fields(FieldVisitor& v) override {
        v.Field("fieldOfView", fieldOfView, {1.0f, 179.0f});
        v.Field("portraitAspect", portraitAspect, {0.0f, 1.0f});
        v.Field("nearClip", nearClip, {1e-4f, kMaxFloat});
        v.Field("farClip", farClip, {1e-4f, kMaxFloat});
    }
    void OnEnable() override;
    void OnDisable() override;

    // The first enabled camera of the engine, or null.
    static Camera* main(const Engine& engine);

    float aspect() const;  // screen width / height
    // The vertical field of view for the engine's screen, in degrees (see portraitAspect).
    float verticalFieldOfView() const;
    // Pixels from the bottom-left of the engine's screen; z = depth along the camera forward.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // Left, right, bottom, top, near, far; normals point inward.
    std::array<Plane, 6> FrustumPlanes() const;
    // True when the box is inside the planes or touches them.
    static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);

  private:
    // The scene's enabled cameras, in the order they were enabled.
    struct Enabled {
        std::vector<Camera*> cameras;
    };
};

}  // namespace coil
