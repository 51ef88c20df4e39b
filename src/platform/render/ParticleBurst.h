#pragma once
// A one-shot burst: at Start it throws `count` particles out of the object's position in
// random directions, fades them out over `lifetime`, then destroys its own object.
// Directions come from a generator seeded by the position, never from the shared Random, so
// effects cannot change the game's sequence of draws.
#include <cstdint>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace coil {

struct Particle {
    Vec3 position{0.0f};  // world space
    Vec3 velocity{0.0f};
    float size = 0.0f;  // diameter
    Color color;        // alpha fades with age
};

class ParticleBurst : public ComponentT<ParticleBurst> {
  public:
    static constexpr const char* kTypeName = "ParticleBurst";

    int count = 12;
    float lifetime = 0.5f;  // seconds of scaled time
    float speed = 2.0f;     // world units per second
    float size = 0.2f;
    Color color;

    void Fields(FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    const std::vector<Particle>& particles() const { return particles_; }
    float age() const { return age_; }
    // The seed a burst at `position` uses (same position, same pattern).
    static uint64_t SeedFor(const Vec3& position);

  private:
    void Simulate(float dt);
    std::vector<Particle> particles_;
    float age_ = 0.0f;
    bool finished_ = false;
};

}  // namespace coil
