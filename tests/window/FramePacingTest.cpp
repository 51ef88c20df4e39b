// The window's fixed step follows the display; unknown or impossible refresh rates keep the data's.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/sdl/FramePacing.h"

namespace coil {
namespace {

TEST(FramePacing, TheStepIsAWholeFractionOfADisplayedFrame) {
    struct Case {
        int refresh, cap;
        float step;
        int steps;
    };
    const Case cases[] = {
        {60, 60, 1.0f / 60, 1},
        {60, 30, 1.0f / 60, 2},
        {144, 60, 1.0f / 60, 1},
        {120, 60, 1.0f / 60, 1},
        {120, 0, 1.0f / 120, 1},
        {75, 60, 1.0f / 60, 1},
        {50, 60, 1.0f / 50, 1},
        {30, 60, 1.0f / 60, 2},
        {24, 30, 1.0f / 48, 2},
        {360, 0, 1.0f / 360, 1},
        // SDL does not know, or no display runs at that rate: the data's step.
        {0, 60, 0.02f, 0},
        {-60, 60, 0.02f, 0},
        {23, 60, 0.02f, 0},
        {361, 60, 0.02f, 0},
        {100000, 60, 0.02f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refresh << " Hz, cap " << c.cap);
        const FramePacing p = PaceFor(c.refresh, c.cap, 0.02f);
        EXPECT_NEAR(p.fixedStep, c.step, 1e-7f);
        EXPECT_EQ(p.stepsPerFrame, c.steps);
        EXPECT_NEAR(p.frameTime, c.step * static_cast<float>(c.steps), 1e-7f);
    }
}

TEST(FramePacing, OnlyFramesNearTheDisplaysBeatAreSnapped) {
    const FramePacing p = PaceFor(60, 60, 0.02f);
    EXPECT_EQ(p.Snap(0.0170f), p.frameTime);
    EXPECT_EQ(p.Snap(0.0140f), p.frameTime);
    EXPECT_EQ(p.Snap(0.0250f), 0.0250f) << "a slow frame keeps its time";
    EXPECT_EQ(p.Snap(0.0050f), 0.0050f);
    EXPECT_EQ(PaceFor(0, 60, 0.02f).Snap(0.0170f), 0.0170f) << "nothing to snap to";
}

// What the pacing is for: with timer jitter around the display's beat every frame runs the
// same number of steps, where the raw times would run none in one frame and two in the next.
TEST(FramePacing, JitteryFramesEachRunTheSameNumberOfSteps) {
    for (int cap : {60, 30}) {
        SCOPED_TRACE(cap);
        const FramePacing p = PaceFor(60, cap, 0.02f);
        const float frame = 1.0f / static_cast<float>(cap);
        Engine snapped, raw;
        snapped.time().fixedDeltaTime = raw.time().fixedDeltaTime = p.fixedStep;
        int unevenRaw = 0;
        for (int i = 0; i < 240; ++i) {
            const float jitter = ((i * 7919) % 13 - 6) * 0.0004f;  // within +-2.4 ms
            const long long before = snapped.time().fixedStepCount, rawBefore = raw.time().fixedStepCount;
            snapped.Frame(p.Snap(frame + jitter));
            raw.Frame(frame + jitter);
            EXPECT_EQ(snapped.time().fixedStepCount - before, p.stepsPerFrame) << "frame " << i;
            if (raw.time().fixedStepCount - rawBefore != p.stepsPerFrame) ++unevenRaw;
        }
        EXPECT_GT(unevenRaw, 0) << "the jitter here is enough to upset unsnapped frames";
    }
}

}  // namespace
}  // namespace coil
