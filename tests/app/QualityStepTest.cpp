// Effects go when frames run long and come back when there is room; whatever is drawn, a
// seeded run ends on the same checksum.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HostDriver.h"
#include "app/Options.h"
#include "app/Session.h"
#include "game/Autopilot.h"
#include "platform/render/QualityStep.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

// Frames 1/64 s apart, so the clock adds up exactly: a window of two seconds is judged on
// its 129th frame, and the next one starts with the frame after it.
constexpr int kWindow = 129;

int Feed(QualityStep& q, double& now, int frames, double ms) {
    for (int i = 0; i < frames; ++i) {
        now += 1.0 / 64.0;
        q.AddFrame(now, ms);
    }
    return q.level();
}

TEST(QualityStep, FramesOverBudgetDropEffectsInOrderAndRoomBringsThemBack) {
    struct Phase {
        int frames;
        double ms;
        int level;  // after the phase
    };
    constexpr int W = kWindow;
    // Each effect is seen to save 3 ms when it goes: 14 -> 11 -> 8 ms.
    const std::vector<std::pair<std::string, std::vector<Phase>>> cases = {
        {"within budget, nothing goes", {{5 * W, 9.0, 0}}},
        {"a spike under a second is no trend", {{50, 30.0, 0}, {2 * W, 5.0, 0}}},
        {"one effect a window, glow first", {{W, 14.0, 1}, {W, 11.0, 2}, {W, 8.0, 2}}},
        {"never below the last level", {{6 * W, 40.0, 3}}},
        {"back only with room for what it cost",
         {{W, 14.0, 1}, {W, 11.0, 2}, {2 * W, 8.0, 2}, {W, 4.0, 1}, {W, 7.0, 1}, {W, 4.0, 0}}},
        {"a lighter scene brings everything back", {{4 * W, 30.0, 3}, {3 * W, 1.0, 0}}},
        {"a window is judged only once full", {{W - 1, 14.0, 0}, {1, 14.0, 1}}},
    };
    for (const auto& [name, phases] : cases) {
        SCOPED_TRACE(name);
        QualityStep q;
        double now = 100.0;
        for (size_t i = 0; i < phases.size(); ++i)
            EXPECT_EQ(Feed(q, now, phases[i].frames, phases[i].ms), phases[i].level) << "after phase " << i;
    }
}

TEST(QualityStep, LevelsTakeEffectsAwayOneByOneAndTheModesHoldTheirs) {
    const DrawEffects all{true, true, true}, noGlow{false, true, true}, noParticles{false, false, true},
        none{false, false, false};
    EXPECT_EQ(QualityStep::EffectsAt(0), all);
    EXPECT_EQ(QualityStep::EffectsAt(1), noGlow);
    EXPECT_EQ(QualityStep::EffectsAt(2), noParticles);
    EXPECT_EQ(QualityStep::EffectsAt(3), none);

    QualityStep q;
    double now = 0;
    q.SetMode(EffectsMode::Full);
    EXPECT_EQ(Feed(q, now, 5 * kWindow, 40.0), 0);
    q.SetMode(EffectsMode::Low);
    EXPECT_EQ(Feed(q, now, 5 * kWindow, 1.0), QualityStep::kLevels - 1);
    q.SetMode(EffectsMode::Auto);
    EXPECT_EQ(q.level(), 0);  // fixed modes taught it nothing
    EXPECT_EQ(Feed(q, now, kWindow, 40.0), 1);
}

struct Drawn {
    uint64_t checksum = 0;
    size_t glows = 0, spheres = 0, labels = 0;
};

Drawn PlayDrawing(int level) {
    test::TempFolder folder;
    Options o;
    o.seed = 1;
    o.workers = 1;
    Session session(o, folder.Path());
    HostDriver host(session);
    Autopilot pilot(session.engine());
    host.beforeFrame = [&] { pilot.BeforeFrame(); };
    DrawList list;
    list.effects = QualityStep::EffectsAt(level);
    Drawn d;
    for (int i = 0; i < 300; ++i) {
        host.Step();
        host.BuildFrame(list);
        d.glows += list.glows.size();
        d.spheres += list.spheres.size();
        d.labels += list.worldTexts.size();
    }
    d.checksum = HostDriver::PositionChecksum(session.engine());
    return d;
}

TEST(QualityStep, ASeededRunEndsOnTheSameChecksumAtEveryLevel) {
    const Drawn full = PlayDrawing(0);
    EXPECT_GT(full.glows, 0u);
    for (int level = 1; level < QualityStep::kLevels; ++level) {
        SCOPED_TRACE(level);
        const Drawn d = PlayDrawing(level);
        EXPECT_EQ(d.checksum, full.checksum);
        EXPECT_EQ(d.glows, 0u);
        EXPECT_LE(d.spheres, full.spheres);
        EXPECT_LE(d.labels, full.labels);
    }
}

}  // namespace
}  // namespace coil
