/*
 * Checks what eating does to a snake: a scale pulse that travels down the body, a haptic for the
 * player alone, and a higher score. The food is spawned far away and its nutrition is handed
 * straight to Eat, so no contact is involved and the pulse starts at a known moment.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/SnakeWorld.h"

namespace coil {
namespace {

using test::SnakeWorld;

TEST(SnakeEat, PulseRunsDownTheHeadAndFourSegmentsOnly) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    s->speed = 0.0f;
    const float d = s->eatingTweenDuration;  // 0.1
    const float m = s->scaleMultiplier;      // 2
    Food* food = w.SpawnFood("Meat", {30, 0, 30});
    s->Eat(food->nutrition);
    ASSERT_GE(s->bodyParts.size(), 10u);
    // parts[0] is the head, parts[k] the segment k - 1. Frames of 0.02 s; t is the pulse time shown.
    std::vector<Transform*> parts{s->head.get()};
    for (size_t i = 0; i < 8; ++i) parts.push_back(s->bodyParts[i].get());
    for (int frame = 1; frame <= 60; ++frame) {
        w.Step();
        const float t = 0.02f * static_cast<float>(frame);
        for (size_t k = 0; k < parts.size(); ++k) {
            const float scale = parts[k]->localScale().x;
            // Each part's pulse lasts 2d and starts as the one before it ends. With d = 0.1 the
            // head swells from 0 to 0.2 s and part 4, the last, from 0.8 to 1.0 s; the 60 frames
            // reach 1.2 s.
            const float begin = 2.0f * d * static_cast<float>(k), end = begin + 2.0f * d;
            // At the very edges of a part's window nothing is asserted, because rounding decides
            // which side the frame falls on.
            if (k >= 5 || t < begin - 1e-3f || t > end + 1e-3f) {
                EXPECT_EQ(scale, 1.0f) << "part " << k << " at " << t;
            } else if (std::fabs(t - (begin + d)) < 1e-3f) {
                EXPECT_NEAR(scale, m, 1e-3f) << "part " << k << " peaks halfway";
            } else if (t > begin + 1e-3f && t < end - 1e-3f) {
                EXPECT_GT(scale, 1.0f) << "part " << k << " at " << t;
            }
        }
    }
}

TEST(SnakeEat, PulseStartsFromUnitScaleWhateverThePartShows) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    s->head->SetLocalScale(Vec3(3.0f));
    s->Eat(w.SpawnFood("Meat", {30, 0, 30})->nutrition);
    w.Step();
    // One step of 0.02 s is a fifth of the 0.1 s rise, so with a multiplier of 2 the scale is 1 +
    // 0.2 * 1 = 1.2. The 3 set above must have no influence.
    EXPECT_NEAR(s->head->localScale().x, 1.0f + 0.2f * (s->scaleMultiplier - 1.0f), 1e-3f);
}

struct HapticCase {
    bool player;
    std::vector<HapticPreset> played;
};

class SnakeEatHapticTest : public ::testing::TestWithParam<HapticCase> {};

TEST_P(SnakeEatHapticTest, LightImpactOnlyForThePlayer) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    s->player = GetParam().player;
    s->Eat(w.SpawnFood("Pellet", {30, 0, 30})->nutrition);
    EXPECT_EQ(w.haptics.played, GetParam().played);
    // The score is the same for both eaters; only the haptic depends on the player flag.
    EXPECT_EQ(s->score, 101);
}

INSTANTIATE_TEST_SUITE_P(Eaters, SnakeEatHapticTest,
                         ::testing::Values(HapticCase{false, {}},
                                           HapticCase{true, {HapticPreset::LightImpact}}));

TEST(SnakeEat, NoHapticsServiceIsFine) {
    SnakeWorld w;
    w.engine.haptics = nullptr;
    Snake* s = w.SpawnSnake();
    s->player = true;
    s->Eat(w.SpawnFood("Pellet", {30, 0, 30})->nutrition);
    EXPECT_EQ(s->score, 101);
}

}  // namespace
}  // namespace coil
