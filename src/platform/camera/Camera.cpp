/*
 * Keeps the scene's list of enabled cameras, turns world points into screen pixels, and builds the
 * view frustum and tests boxes against it. The transform and screen size are read afresh on each
 * call, so nothing has to be refreshed after a move or a resize. Projection and frustum take their
 * angle from the same vertical field of view and aspect, which keeps them agreeing on where the
 * screen ends.
 */
#include "platform/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/DetMath.h"
#include "platform/core/GameObject.h"

namespace coil {

void RegisterCameraExecutionOrder(Engine& engine) {
    engine.SetExecutionOrder("PositionConstraint", kPositionConstraintOrder);
    engine.SetExecutionOrder("CameraShaker", kCameraShakerOrder);
}

void Camera::OnEnable() {
    engine().SceneOwned<Enabled>().cameras.push_back(this);
}

void Camera::OnDisable() {
    std::vector<Camera*>& list = engine().SceneOwned<Enabled>().cameras;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The camera enabled earliest wins; when it is disabled the next in the list takes over, and
// enabling it again puts it at the back.
Camera* Camera::main(const Engine& engine) {
    const Enabled* list = engine.FindSceneOwned<Enabled>();
    return list != nullptr && !list->cameras.empty() ? list->cameras.front() : nullptr;
}

float Camera::aspect() const {
    const Vec2 s = engine().screenSize;
    return s.x > 0 && s.y > 0 ? s.x / s.y : 1.0f;
}

float Camera::verticalFieldOfView() const {
    const float a = aspect();
    if (portraitAspect <= 0.0f || a <= 1.0f) return fieldOfView;
    // With fieldOfView 60 and portraitAspect 0.5, tan(30°) * 0.5 = 0.289, which gives about 32
    // degrees on any screen wider than tall.
    const float tanAcross = det::Tan(fieldOfView * 0.5f * kDegToRad) * portraitAspect;
    return 2.0f * det::Atan(tanAcross) / kDegToRad;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Transform& t = *transform();
    const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
    const float tanHalf = det::Tan(verticalFieldOfView() * 0.5f * kDegToRad);
    // A point in the camera's own plane has no projection; keep the result finite.
    float z = local.z;
    if (std::fabs(z) < 1e-6f) z = std::signbit(z) ? -1e-6f : 1e-6f;
    const float ndcX = local.x / (z * tanHalf * aspect());
    const float ndcY = local.y / (z * tanHalf);
    const Vec2 s = engine().screenSize;
    // Depth is returned unclamped. A point behind the camera still gets x and y, mirrored by the
    // negative divide, so callers must check the sign of z.
    return {(ndcX + 1.0f) * 0.5f * s.x, (ndcY + 1.0f) * 0.5f * s.y, local.z};
}

std::array<Plane, 6> Camera::FrustumPlanes() const {
    const Transform& t = *transform();
    const float tanV = det::Tan(verticalFieldOfView() * 0.5f * kDegToRad);
    const float tanH = tanV * aspect();
    // Inward normals in the camera frame; the side planes pass through the eye.
    const std::array<Plane, 6> local = {{
        {glm::normalize(Vec3(1, 0, tanH)), 0.0f},
        {glm::normalize(Vec3(-1, 0, tanH)), 0.0f},
        {glm::normalize(Vec3(0, 1, tanV)), 0.0f},
        {glm::normalize(Vec3(0, -1, tanV)), 0.0f},
        {Vec3(0, 0, 1), -nearClip},
        {Vec3(0, 0, -1), farClip},
    }};
    std::array<Plane, 6> out;
    const Quat& r = t.rotation();
    const Vec3& eye = t.position();
    for (size_t i = 0; i < out.size(); ++i) {
        const Vec3 n = r * local[i].normal;
        // Turning the normal leaves the distance alone; moving the plane to the eye subtracts
        // dot(n, eye). An unrotated eye at z = 10 with nearClip 0.3 gives -10.3, so the near plane
        // lies at z = 10.3.
        out[i] = {n, local[i].distance - glm::dot(n, eye)};
    }
    return out;
}

// Errs towards true: a box outside the frustum near an edge can still reach the inner side of
// every single plane.
bool Camera::TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        // The corner furthest along the normal decides; when it is outside, so is the box.
        const Vec3 corner{p.normal.x >= 0 ? b.max.x : b.min.x, p.normal.y >= 0 ? b.max.y : b.min.y,
                          p.normal.z >= 0 ? b.max.z : b.min.z};
        const float along = glm::dot(p.normal, corner);
        // Rounding in the planes must not push a touching box out.
        const float tolerance = 1e-5f * (1.0f + std::fabs(along) + std::fabs(p.distance));
        if (along + p.distance < -tolerance) return false;
    }
    return true;
}

}  // namespace coil
