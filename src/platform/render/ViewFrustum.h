#pragma once
// The camera's matrices and view volume as the back end draws them, so that what the list
// leaves out is exactly what could not have been seen.
#include <glm/glm.hpp>

#include "platform/render/DrawList.h"

namespace coil {

// Left-handed world (z forward) to GL's right-handed view space (looking down -z).
glm::mat4 ViewMatrix(const CameraView& camera);
// GL projection for a picture `aspect` (width / height) wide.
glm::mat4 ProjectionMatrix(const CameraView& camera, float aspect);

struct ViewFrustum {
    glm::vec4 planes[6] = {};  // world space, normals inward and of unit length

    static ViewFrustum Of(const CameraView& camera, float aspect);
    static ViewFrustum Of(const glm::mat4& viewProjection);
    // False only when the whole sphere, grown by `margin`, lies outside a plane.
    bool Sees(const glm::vec3& center, float radius, float margin = 0.0f) const {
        const float reach = -(radius + margin);
        for (const glm::vec4& p : planes)
            if (p.x * center.x + p.y * center.y + p.z * center.z + p.w < reach) return false;
        return true;
    }
};

}  // namespace coil
