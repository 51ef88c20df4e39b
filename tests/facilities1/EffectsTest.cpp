/*
 * Drives a particle burst frame by frame on an engine of its own and checks the motion, fade and
 * removal of what it emits, then checks that two haptics implementations can be called through
 * their interface. The burst tests share a helper that fixes the settings, so the expected numbers
 * follow from speed 4, lifetime 0.5 and alpha 0.8.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/ParticleBurst.h"
#include "platform/services/Haptics.h"

namespace coil::test {
namespace {

class ParticleBurstTest : public ::testing::Test {
  protected:
    ~ParticleBurstTest() override { engine.DestroyAllNow(); }
    Engine engine;
    ParticleBurst* Burst(const Vec3& at) {
        GameObject* g = engine.CreateGameObject("burst");
        g->transform().SetPosition(at);
        auto* b = g->AddComponent<ParticleBurst>();
        b->count = 20;
        b->lifetime = 0.5f;
        b->speed = 4.0f;
        b->size = 0.3f;
        b->color = {1, 0.5f, 0, 0.8f};
        return b;
    }
};

TEST_F(ParticleBurstTest, FliesOutFadesAndRemovesItselfAfterItsLifetime) {
    // A copy of the generator, not a reference: drawing once from each at the end shows whether
    // the burst advanced the engine's own.
    Random before = engine.random();
    const Vec3 at{3, 1, -2};
    ParticleBurst* burst = Burst(at);
    // Watches the object without relying on the raw pointer, which must not be used once the burst
    // has removed itself.
    Ref<GameObject> object(burst->gameObject());
    engine.Frame(0.1f);
    ASSERT_EQ(burst->particles().size(), 20u);
    for (const Particle& p : burst->particles()) {
        EXPECT_NEAR(glm::length(p.position - at), 0.4f, 1e-4f);  // speed * 0.1 s, any direction
        // After 0.1 s of a 0.5 s lifetime a fifth of the alpha is gone: 0.8 * (1 - 0.2) = 0.64.
        EXPECT_NEAR(p.color.a, 0.8f * 0.8f, 1e-5f);
        EXPECT_EQ(p.size, 0.3f);
    }
    // These three frames bring the age to about 0.4 s, still short of 0.5; the fifth frame reaches
    // it.
    for (int i = 0; i < 3; ++i) engine.Frame(0.1f);
    EXPECT_TRUE(object);
    engine.Frame(0.1f);
    EXPECT_FALSE(object);  // gone at the end of the frame that reached its lifetime
    // The game's shared draws are untouched.
    EXPECT_EQ(engine.random().NextU32(), before.NextU32());
}

TEST_F(ParticleBurstTest, PatternDependsOnlyOnThePosition) {
    ParticleBurst* a = Burst({1, 0, 1});
    ParticleBurst* b = Burst({1, 0, 1});
    ParticleBurst* c = Burst({1, 0, 1.5f});
    engine.Frame(0.02f);
    ASSERT_EQ(a->particles().size(), b->particles().size());
    bool sameAsC = true;
    for (size_t i = 0; i < a->particles().size(); ++i) {
        EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
        sameAsC = sameAsC && a->particles()[i].velocity == c->particles()[i].velocity;
    }
    EXPECT_FALSE(sameAsC);
}

TEST(HapticsTest, RecordingKeepsWhatWasPlayedInOrder) {
    Engine engine;
    RecordingHaptics rec;
    engine.haptics = &rec;
    for (HapticPreset p : {HapticPreset::LightImpact, HapticPreset::Failure, HapticPreset::LightImpact})
        if (IHaptics* h = engine.haptics) h->Play(p);
    EXPECT_EQ(rec.played, (std::vector<HapticPreset>{HapticPreset::LightImpact, HapticPreset::Failure,
                                                     HapticPreset::LightImpact}));
    NullHaptics none;
    none.Play(HapticPreset::Success);  // nothing to see, nothing breaks
    EXPECT_STREQ(PresetName(HapticPreset::MediumImpact), "MediumImpact");
    EXPECT_STREQ(PresetName(HapticPreset::Selection), "Selection");
    // A value outside the enumeration must still give a printable name.
    EXPECT_STREQ(PresetName(static_cast<HapticPreset>(99)), "Unknown");
}

}  // namespace
}  // namespace coil::test
