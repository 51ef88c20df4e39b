#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

#include "platform/core/DetMath.h"

namespace coil {

// glm's quaternions follow the right-hand rule about an axis. In a left-handed frame the same
// numbers describe the clockwise-looking-down-the-axis turn, which is what we want: a
// positive y angle takes +z toward +x. So glm's rotate matches our convention as is.
namespace {
// glm::angleAxis, with the same bits on every build.
Quat TurnAbout(float radians, const Vec3& unitAxis) {
    const float s = det::Sin(radians * 0.5f);
    return Quat(det::Cos(radians * 0.5f), unitAxis.x * s, unitAxis.y * s, unitAxis.z * s);
}
}  // namespace

Quat AngleAxis(float degrees, const Vec3& axis) {
    return TurnAbout(degrees * kDegToRad, glm::normalize(axis));
}

Quat FromEuler(float xDeg, float yDeg, float zDeg) {
    const Quat qx = TurnAbout(xDeg * kDegToRad, Vec3(1, 0, 0));
    const Quat qy = TurnAbout(yDeg * kDegToRad, Vec3(0, 1, 0));
    const Quat qz = TurnAbout(zDeg * kDegToRad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 Rotate(const Quat& q, const Vec3& v) {
    return q * v;
}

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Vec3 ToEuler(const Quat& qIn) {
    // Decompose q = qy * qx * qz. With R = Ry Rx Rz, the third column is R*(0,0,1) and the
    // second row comes from R's y components.
    const Quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    const float sinX = -m[2][1];            // row 1 (y) of column 2 (z axis image)
    float x, y, z;
    if (std::fabs(sinX) < 0.9999999f) {
        x = det::Asin(glm::clamp(sinX, -1.0f, 1.0f));
        y = det::Atan2(m[2][0], m[2][2]);
        z = det::Atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn into y.
        x = sinX > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = det::Atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

std::optional<Quat> LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (!(len > 1e-6f) || !std::isfinite(len)) return std::nullopt;
    const Vec3 f = forward / len;
    // Left-handed: right = up x forward.
    Vec3 r = glm::cross(up, f);
    // What glm::length and glm::normalize compute, with the square root taken once.
    const float rLength = std::sqrt(glm::dot(r, r));
    if (rLength < 1e-6f) {
        // Forward along up: any right perpendicular to forward will do.
        r = glm::normalize(glm::cross(std::fabs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), f));
    } else {
        r = r * (1.0f / rLength);
    }
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: images of x, y, z
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Vec3& a, const Vec3& b) {
    const float m = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (m < 1e-15f) return 0.0f;
    return det::Acos(glm::clamp(glm::dot(a, b) / m, -1.0f, 1.0f)) * kRadToDeg;
}

int RoundHalfEven(float v) {
    return static_cast<int>(std::nearbyint(v));
}

Vec3 SmoothDamp(const Vec3& c, const Vec3& g, Vec3& v, float smoothTime, float dt) {
    const float T = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / T;
    const float x = omega * dt;
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 delta = c - g;
    const Vec3 t = (v + omega * delta) * dt;
    v = (v - omega * t) * k;
    Vec3 n = g + (delta + t) * k;
    if (glm::dot(g - c, n - g) > 0.0f) {
        n = g;
        v = Vec3(0.0f);
    }
    return n;
}

}  // namespace coil
