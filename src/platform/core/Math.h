#pragma once
// The engine's conventions for positions and rotations.
// World frame: x right, y up, z forward (left-handed). A positive rotation about y turns
// forward (+z) toward right (+x). Euler angles are degrees, applied z, then x, then y, about
// world axes: q = qy * qx * qz.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

namespace coil {

using Vec3 = glm::vec3;
using Vec2 = glm::vec2;
using Quat = glm::quat;

inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kMaxFloat = 3.4028235e38f;

inline Quat IdentityQuat() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Rotation about a world axis by an angle in degrees, positive as the convention above says.
Quat AngleAxis(float degrees, const Vec3& axis);
Quat FromEuler(float xDeg, float yDeg, float zDeg);
inline Quat FromEuler(const Vec3& deg) {
    return FromEuler(deg.x, deg.y, deg.z);
}
// Each angle in [0, 360).
Vec3 ToEuler(const Quat& q);

// Rotates v by q in the engine's convention.
Vec3 Rotate(const Quat& q, const Vec3& v);
inline Vec3 Forward(const Quat& q) {
    return Rotate(q, {0, 0, 1});
}
inline Vec3 Right(const Quat& q) {
    return Rotate(q, {1, 0, 0});
}
inline Vec3 Up(const Quat& q) {
    return Rotate(q, {0, 1, 0});
}

// The rotation whose forward is `forward` and whose up is as close to `up` as possible.
// A zero forward has no answer; the caller keeps its previous rotation.
std::optional<Quat> LookRotation(const Vec3& forward, const Vec3& up = {0, 1, 0});

// Unsigned angle in degrees between two vectors.
float Angle(const Vec3& a, const Vec3& b);

// Nearest integer, x.5 to the even neighbour.
int RoundHalfEven(float v);

// Critically damped smoothing step (no speed limit). Updates velocity in place.
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime);

}  // namespace coil
