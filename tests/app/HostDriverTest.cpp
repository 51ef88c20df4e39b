// The host loop on the real game: every engine frame is one of the data's fixed steps whatever
// the display's rate; pause, focus loss and the tutorial's stopped time behave as they always
// have; and the player's input reaches the game once per step, where a recording can see it
// and a playback can stand in for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/HostDriver.h"
#include "app/Session.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

class HostDriverTest : public ::testing::Test {
  protected:
    HostDriverTest() : session(Options{}, folder.Path()), host(session) {
        ScreenMetrics screen;
        screen.pixels = {1440, 2560};  // twice the authored UI: the game gets UI points
        host.Fit(screen, UiFloors::DesktopWindow());
    }
    Engine& engine() { return session.engine(); }
    long FixedSteps() { return static_cast<long>(engine().time().fixedStepCount); }
    long Frames() { return static_cast<long>(engine().time().frameCount); }

    test::TempFolder folder;
    Session session;
    HostDriver host;
};

TEST_F(HostDriverTest, EveryDisplayRateRunsTheDataStep) {
    const float step = engine().time().fixedDeltaTime;
    for (const double hz : {30.0, 60.0, 120.0, 144.0}) {
        SCOPED_TRACE(hz);
        const long steps = FixedSteps(), frames = Frames();
        int ran = 0;
        for (int i = 0; i < static_cast<int>(hz); ++i) ran += host.Advance(1.0 / hz);  // one second
        EXPECT_NEAR(ran, 1.0 / step, 1.0);
        EXPECT_EQ(FixedSteps() - steps, ran);  // one fixed step per engine frame
        EXPECT_EQ(Frames() - frames, ran);
        EXPECT_EQ(engine().time().fixedDeltaTime, step);
    }
}

TEST_F(HostDriverTest, PauseFocusLossAndStoppedTimeBehaveAsBefore) {
    host.Advance(0.06);
    WindowEvents ev;
    ev.focusLost = true;
    host.Handle(ev);
    EXPECT_TRUE(host.Halted());
    EXPECT_EQ(host.pause().reason(), PauseControl::Reason::FocusLost);
    const long steps = FixedSteps(), frames = Frames();
    EXPECT_EQ(host.Advance(1.0), 0);
    EXPECT_FALSE(host.Step());
    EXPECT_EQ(FixedSteps(), steps);  // paused: no frame at all, as before
    EXPECT_EQ(Frames(), frames);

    host.pause().Resume();
    EXPECT_FALSE(host.Halted());
    EXPECT_EQ(host.Advance(0.01), 0);  // the time away is not caught up
    EXPECT_EQ(host.Advance(0.01), 1);
    EXPECT_EQ(FixedSteps(), steps + 1);

    // The tutorial's time scale 0: frames still run (Update does), fixed steps do not.
    engine().time().timeScale = 0.0f;
    const long still = FixedSteps(), before = Frames();
    EXPECT_EQ(host.Advance(0.061), 3);
    EXPECT_EQ(Frames(), before + 3);
    EXPECT_EQ(FixedSteps(), still);
    engine().time().timeScale = 1.0f;
}

TEST_F(HostDriverTest, InputReachesTheGameOncePerStep) {
    std::vector<StepInput> seen;
    std::vector<uint64_t> numbers;
    host.onStep = [&](const StepInput& in, uint64_t n) {
        seen.push_back(in);
        numbers.push_back(n);
    };
    WindowEvents ev;
    ev.pointers.push_back({PointerPhase::Down, {200, 300}, 1, true});
    ev.pointers.push_back({PointerPhase::Move, {240, 300}, 1, true});
    ev.keyAxes = {1, 0};
    host.Handle(ev);
    EXPECT_EQ(host.Advance(0.005), 0);
    EXPECT_TRUE(seen.empty());  // nothing reaches the game between steps
    EXPECT_EQ(host.Advance(0.04), 2);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(seen[0].pointers.size(), 2u);
    EXPECT_EQ(seen[0].pointers[0].point, Vec2(100, 150));  // drawable pixels to UI points
    EXPECT_EQ(seen[0].pointers[1].phase, PointerPhase::Move);
    EXPECT_EQ(seen[0].screen, host.ui().logical);
    EXPECT_TRUE(seen[1].pointers.empty());
    EXPECT_EQ(seen[1].keyAxes, Vec2(1, 0));  // a held key stays held
    EXPECT_EQ(numbers, (std::vector<uint64_t>{0, 1}));
}

// The text size applies at once, under the open settings screen where no frame runs: the texts
// grow, the UI's scale does not, and 100 % gives back the authored sizes.
TEST_F(HostDriverTest, TheTextSizeAppliesAtOnceAndLeavesTheUiScale) {
    std::vector<Label*> labels;
    engine().FindObjectOfType<Canvas>(true)->gameObject()->GetComponentsInChildren(labels, true);
    ASSERT_FALSE(labels.empty());
    std::vector<float> authored;
    for (const Label* l : labels) authored.push_back(l->fontSize);
    const float scale = host.ui().scale;
    host.settingsScreen().Open();
    const long frames = Frames();
    host.settingsScreen().SetTextSize(150);
    EXPECT_EQ(Frames(), frames);
    EXPECT_FLOAT_EQ(host.ui().scale, scale) << "only the texts grow";
    float grown = 0.0f;  // the biggest growth of a text's own font: loose texts take it all
    for (size_t i = 0; i < labels.size(); ++i) grown = std::max(grown, labels[i]->fontSize / authored[i]);
    EXPECT_FLOAT_EQ(grown, 1.5f);
    host.settingsScreen().SetTextSize(100);
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i]->fontSize, authored[i]) << i;
}

}  // namespace
}  // namespace coil
