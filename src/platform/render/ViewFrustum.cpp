/*
 * Builds a camera's view and projection matrices and cuts their product into six world-space
 * planes for culling. Unusable rotations, clip distances and angles are replaced or clamped first,
 * so the planes match what these matrices draw.
 */
#include "platform/render/ViewFrustum.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace coil {

namespace {

// A zero or unnormalised quaternion from the game must not skew or blank the view.
glm::quat SafeRotation(const glm::quat& q) {
    const float length2 = glm::dot(q, q);
    // Negated so that a NaN length also falls back to no rotation.
    if (!(length2 > 1e-12f)) return glm::quat(1, 0, 0, 0);
    return q * (1.0f / std::sqrt(length2));
}

}  // namespace

glm::mat4 ViewMatrix(const CameraView& camera) {
    const glm::mat3 rotation = glm::mat3_cast(SafeRotation(camera.rotation));
    const glm::mat3 toCamera = glm::transpose(rotation);
    glm::mat4 view(toCamera);
    view[3] = glm::vec4(-(toCamera * camera.position), 1.0f);
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * view;
}

glm::mat4 ProjectionMatrix(const CameraView& camera, float aspect) {
    const float nearPlane = std::max(camera.nearPlane, 1e-4f);
    const float farPlane = std::max(camera.farPlane, nearPlane * 2.0f);
    return glm::perspective(glm::radians(std::clamp(camera.verticalFovDegrees, 1.0f, 179.0f)), aspect,
                            nearPlane, farPlane);
}

ViewFrustum ViewFrustum::Of(const CameraView& camera, float aspect) {
    return Of(ProjectionMatrix(camera, aspect) * ViewMatrix(camera));
}

ViewFrustum ViewFrustum::Of(const glm::mat4& clip) {
    ViewFrustum f;
    const glm::vec4 rows[4] = {glm::row(clip, 0), glm::row(clip, 1), glm::row(clip, 2), glm::row(clip, 3)};
    // A visible point has x, y and z between -w and w in clip space, so each of these sums and
    // differences is at least 0 for it.
    for (int i = 0; i < 3; ++i) {
        f.planes[i * 2] = rows[3] + rows[i];
        f.planes[i * 2 + 1] = rows[3] - rows[i];
    }
    for (glm::vec4& plane : f.planes) {
        // Unit normals turn the plane value into a distance that Sees can compare with a radius.
        const float length = glm::length(glm::vec3(plane));
        if (length > 0.0f) plane /= length;
    }
    return f;
}

}  // namespace coil
