/*
 * Throws particles out evenly from the object's position, then moves and fades them until the
 * lifetime ends and the object is destroyed. The seed comes from the position alone, so the same
 * place and settings repeat the same burst.
 */
#include "platform/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/DetMath.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"

namespace coil {

void ParticleBurst::Fields(FieldVisitor& v) {
    v.Field("count", count, {0, 10000});
    v.Field("lifetime", lifetime, {0.0f, kMaxFloat});
    v.Field("speed", speed, {0.0f, kMaxFloat});
    v.Field("size", size, {0.0f, kMaxFloat});
    v.Field("color", color);
}

uint64_t ParticleBurst::SeedFor(const Vec3& p) {
    uint64_t h = 0x9E3779B97F4A7C15ULL;
    for (float f : {p.x, p.y, p.z}) {
        // -0 and +0 are one place. memcpy, not std::bit_cast: the browser build's library lacks it.
        const float value = f == 0.0f ? 0.0f : f;
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        h ^= bits;
        // Mixing after each coordinate makes their order count: (1, 2, 0) and (2, 1, 0) get
        // different seeds.
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    }
    return h;
}

void ParticleBurst::Start() {
    const Vec3 origin = transform()->position();
    Random rng(SeedFor(origin));
    particles_.clear();
    // A negative count would turn into a huge size_t.
    particles_.reserve(static_cast<size_t>(std::max(count, 0)));
    constexpr float kTwoPi = 6.2831853f;
    for (int i = 0; i < count; ++i) {
        // Uniform over the sphere: height uniform in [-1, 1], angle uniform around it.
        const float y = rng.Range(-1.0f, 1.0f);
        const float a = rng.Range(0.0f, kTwoPi);
        // A height of 0.6 gives a ring radius of 0.8, so the direction has length 1.
        const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        const Vec3 dir{r * det::Cos(a), y, r * det::Sin(a)};
        particles_.push_back({origin, dir * speed, size, color});
    }
    age_ = 0.0f;
}

void ParticleBurst::Update() {
    Simulate(engine().time().deltaTime);
}

void ParticleBurst::Simulate(float dt) {
    if (finished_) return;
    age_ += std::max(0.0f, dt);
    // At age 0.5 of lifetime 2, 0.75 is left. A zero lifetime skips the division.
    const float left = lifetime > 0.0f ? std::clamp(1.0f - age_ / lifetime, 0.0f, 1.0f) : 0.0f;
    for (Particle& p : particles_) {
        p.position += p.velocity * dt;
        // Scaled from the burst's own alpha, so the fade does not compound.
        p.color.a = color.a * left;
    }
    if (age_ >= lifetime) {
        // Makes later calls return early, so Destroy is requested once.
        finished_ = true;
        engine().Destroy(gameObject());
    }
}

}  // namespace coil
