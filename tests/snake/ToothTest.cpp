/*
 * Tests the jaw swing in two layers: first the angle formula on a bare Tooth, then the component
 * on a game object driven by engine frames, through its start delay, a paused clock and a full
 * swing about either axis.
 */
#include <gtest/gtest.h>

#include "support/SnakeWorld.h"

namespace coil {
namespace {

using test::SnakeWorld;

// Signed degrees in (-180, 180].
float Signed(float deg) {
    // Also turns a rounding result such as 359.9999 into -0.0001, which the near-zero checks
    // accept.
    return deg > 180.0f ? deg - 360.0f : deg;
}

struct SwingCase {
    float time;
    float angle;
};

class ToothSwingTest : public ::testing::TestWithParam<SwingCase> {};

TEST_P(ToothSwingTest, TriangleWaveBetweenZeroAndAngle) {
    // Attached to no game object: SwingAngle has to work from angle, duration and the given time
    // alone.
    Tooth tooth;
    tooth.angle = 20.0f;
    tooth.duration = 0.25f;
    EXPECT_NEAR(tooth.SwingAngle(GetParam().time), GetParam().angle, 1e-4f);
}

// A full period is twice the duration, 0.5 s. At 0.375 s the swing is halfway back, at 10 degrees,
// and 0.75 s repeats the peak of 0.25 s.
INSTANTIATE_TEST_SUITE_P(Times, ToothSwingTest,
                         ::testing::Values(SwingCase{0.0f, 0.0f}, SwingCase{0.125f, 10.0f},
                                           SwingCase{0.25f, 20.0f}, SwingCase{0.375f, 10.0f},
                                           SwingCase{0.5f, 0.0f}, SwingCase{0.75f, 20.0f},
                                           SwingCase{1.0f, 0.0f}));

struct AxisCase {
    bool verticalAxis;
};

class ToothAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ToothAxisTest, IdleUntilItsDelayThenSwingsItsLocalRotation) {
    SnakeWorld w;
    GameObject* g = w.engine.CreateGameObject("Jaw");
    g->transform().SetLocalRotation(FromEuler(0, 0, 30));  // replaced once it swings
    Tooth* tooth = g->AddComponent<Tooth>();
    tooth->angle = 20.0f;
    tooth->duration = 0.25f;
    tooth->verticalAxis = GetParam().verticalAxis;
    w.engine.Frame(0.0f);  // Start: the delay is at most duration / 2
    EXPECT_EQ(w.engine.pendingInvokeCount(), 1u);
    // With time stopped, a frame must neither use up the delay nor advance the swing.
    w.engine.time().timeScale = 0.0f;
    w.engine.Frame(0.05f);
    EXPECT_FALSE(tooth->working);
    EXPECT_EQ(tooth->elapsed, 0.0f);
    w.engine.time().timeScale = 1.0f;
    // 7 * 0.02 = 0.14 s of game time, just past the longest possible delay of 0.125 s, so the
    // tooth is working whatever delay was drawn.
    for (int i = 0; i < 7; ++i) w.engine.Frame(0.02f);
    ASSERT_TRUE(tooth->working);
    // Swing from 0 from here on, 0.05 s a frame: each frame shows the angle for the time before it,
    // 20 degrees after 0.25 s and 0 again after 0.5 s.
    tooth->elapsed = 0.0f;
    // 20 degrees over 0.25 s is 4 degrees per 0.05 s frame; the last two entries carry on into the
    // next period.
    const float expected[] = {0, 4, 8, 12, 16, 20, 16, 12, 8, 4, 0, 4};
    for (float e : expected) {
        w.engine.Frame(0.05f);
        const Vec3 euler = ToEuler(g->transform().localRotation());
        const float swing = Signed(GetParam().verticalAxis ? euler.y : euler.x);
        const float other = Signed(GetParam().verticalAxis ? euler.x : euler.y);
        EXPECT_NEAR(swing, e, 1e-3f);
        EXPECT_NEAR(other, 0.0f, 1e-4f);
        // The initial 30 degree roll must be gone, so the swing sets the local rotation instead of
        // adding to it.
        EXPECT_NEAR(Signed(euler.z), 0.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, ToothAxisTest, ::testing::Values(AxisCase{true}, AxisCase{false}));

}  // namespace
}  // namespace coil
