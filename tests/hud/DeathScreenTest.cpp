/*
 * Drives the end screen frame by frame and checks the tier, text and goal it picks for a score,
 * the fade and fill of its bars, and the retry button that reloads the scene. Each test builds an
 * EndScreen inside a HudWorld, runs a frame, calls Activate with a score and then advances time in
 * steps of kDt. Activate chooses the tier at once; the bars fade in over later frames and fill
 * only after that. Timing is compared exactly, so the step and the durations have to stay binary
 * fractions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/DeathScreen.h"
#include "hud/HudWorld.h"
#include "hud/RetryButton.h"
#include "platform/ui/Button.h"

namespace coil {
namespace {

using test::HudWorld;

constexpr float kDt = 0.0625f;  // exact in binary, so elapsed times add up exactly

// The end screen as the editor leaves it: hidden, three hidden tiers with two bar images each.
struct EndScreen {
    // At kDt the default durations make 4 frames of fade and 8 of fill, the counts the expected
    // sequences below rely on.
    explicit EndScreen(Engine& engine, float time = 0.25f, float fillTime = 0.5f) {
        GameObject* canvas = engine.CreateGameObject("HUD");
        canvas->AddComponent<Canvas>();
        GameObject* g = engine.CreateGameObject("Death Screen", &canvas->transform());
        screen = g->AddComponent<DeathScreen>();
        screen->time = time;
        screen->fillTime = fillTime;
        screen->text = test::AddLabel(engine, g->transform(), "Goal", "Legend!");
        for (int t = 0; t < 3; ++t) {
            GameObject* tier = engine.CreateGameObject("Tier", &g->transform());
            for (int k = 0; k < 2; ++k) {
                Image* img = engine.CreateGameObject("Bar", &tier->transform())->AddComponent<Image>();
                // Full alpha and three different colour channels let the tests see that a fade
                // resets the alpha and leaves red, green and blue alone.
                img->color = {0.2f, 0.4f, 0.6f, 1};
                img->SetFillAmount(0);
                images[t].push_back(img);
            }
            tier->SetActive(false);
            screen->whatToEnable.emplace_back(tier);
        }
        GameObject* retry = engine.CreateGameObject("Retry", &g->transform());
        retry->AddComponent<RetryButton>();
        button = retry->AddComponent<Button>();
        // The button is wired by name: target object, component type and operation. Renaming
        // RetryButton or its Activate means changing these strings too, as the compiler cannot
        // check them.
        button->target = retry;
        button->targetType = "RetryButton";
        button->operation = "Activate";
        g->SetActive(false);
    }
    // These pointers do not own anything. The objects belong to the engine and are gone after a
    // scene reload, so they must not be used past that point.
    DeathScreen* screen = nullptr;
    Button* button = nullptr;
    std::vector<Image*> images[3];
};

TEST(DeathScreen, TierTextAndBarFollowTheScore) {
    struct Case {
        int score;
        std::string text;
        int tier;
        int goal;
        float share;  // where the bar is heading
    };
    // A goal belongs to its own tier: 500 still reads "Reach 500", and 501 moves on to 2500 with a
    // share of 501 / 2500 = 0.2004. Past the last goal there is nothing to reach, so the goal is
    // 0, the third tier stays and the bar heads for full.
    const std::vector<Case> cases = {
        {0, "Reach 500", 0, 500, 0.0f},
        {500, "Reach 500", 0, 500, 1.0f},
        {501, "Reach 2500", 1, 2500, 501.0f / 2500.0f},
        {2500, "Reach 2500", 1, 2500, 1.0f},
        {2501, "Reach 7000", 2, 7000, 2501.0f / 7000.0f},
        {7000, "Reach 7000", 2, 7000, 1.0f},
        {7001, "Legend!", 2, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        HudWorld world;
        EndScreen end(world.engine);
        world.Frame(kDt);
        end.screen->Activate(c.score);
        EXPECT_TRUE(end.screen->gameObject()->activeSelf());
        EXPECT_EQ(end.screen->finalScore, c.score);
        EXPECT_EQ(end.screen->text->text, c.text);
        EXPECT_EQ(end.screen->tierIndex, c.tier);
        EXPECT_EQ(end.screen->goal, c.goal);
        for (int t = 0; t < 3; ++t) EXPECT_EQ(end.screen->whatToEnable[t]->activeSelf(), t == c.tier);

        float last = 0;
        // Thirty frames are 1.875 s, well past the 0.75 s that fade and fill take together.
        for (int i = 0; i < 30; ++i) {
            world.Frame(kDt);
            const float fill = end.images[c.tier][0]->fillAmount();
            ASSERT_GE(fill, last) << "the bar only grows";
            last = fill;
        }
        // The last value written is below the share by at most one frame's growth.
        EXPECT_LE(last, c.share);
        // One frame's growth is share * 0.0625 / 0.5, an eighth of the share, so a bar heading for
        // 1 may stop at 0.875. The extra 1e-6 absorbs rounding.
        EXPECT_GE(last, c.share - c.share * kDt / end.screen->fillTime - 1e-6f);
        // Past the last goal the bar has to be exactly full, without that allowance.
        if (c.goal == 0) EXPECT_EQ(last, 1.0f);
        for (int t = 0; t < 3; ++t)
            if (t != c.tier) EXPECT_EQ(end.images[t][0]->fillAmount(), 0.0f);
    }
}

TEST(DeathScreen, TheFillStartsOnlyAfterTheFade) {
    HudWorld world;
    EndScreen end(world.engine);
    world.Frame(kDt);
    // The second bar of the middle tier, so a sequence that handled only the first image would
    // fail here.
    Image& bar = *end.images[1][1];
    end.screen->Activate(1250);  // half of 2500
    // The first sample is taken before any frame has run, so the expected 0 shows that Activate
    // itself clears the alpha.
    std::vector<float> alpha{bar.color.a};
    std::vector<float> fill{bar.fillAmount()};
    for (int i = 0; i < 14; ++i) {
        world.Frame(kDt);
        alpha.push_back(bar.color.a);
        fill.push_back(bar.fillAmount());
    }
    // Fade: 0, 0.25, 0.5, 0.75 over 0.25 s, never a final 1; then the fill over 0.5 s toward 0.5.
    EXPECT_EQ(alpha, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f,
                                         0.75f, 0.75f, 0.75f, 0.75f, 0.75f}));
    // Each step adds 0.5 * 0.0625 / 0.5 = 0.0625. The fifth zero is the frame in which the fill
    // begins, and the bar rests at 7 * 0.0625 = 0.4375, one step short of 0.5.
    EXPECT_EQ(fill, (std::vector<float>{0, 0, 0, 0, 0, 0.0625f, 0.125f, 0.1875f, 0.25f, 0.3125f, 0.375f,
                                        0.4375f, 0.4375f, 0.4375f, 0.4375f}));
    EXPECT_EQ(bar.color.r, 0.2f);
    EXPECT_EQ(bar.color.g, 0.4f);
    EXPECT_EQ(bar.color.b, 0.6f);
}

TEST(DeathScreen, ZeroDurationsSkipTheirSequence) {
    HudWorld world;
    EndScreen end(world.engine, 0.0f, 0.0f);
    world.Frame(kDt);
    end.screen->Activate(100);
    world.Frames(5, kDt);
    // Both values are still those EndScreen gave the image: a skipped fade does not clear the
    // alpha, and a skipped fill does not jump to the share of 100 / 500.
    EXPECT_EQ(end.images[0][0]->color.a, 1.0f);
    EXPECT_EQ(end.images[0][0]->fillAmount(), 0.0f);
}

TEST(DeathScreen, SequencesStandStillWhileTheGameIsPaused) {
    HudWorld world;
    EndScreen end(world.engine);
    world.Frame(kDt);
    end.screen->Activate(100);
    world.engine.time().timeScale = 0;
    world.Frames(20, kDt);
    EXPECT_EQ(end.images[0][0]->color.a, 0.25f);  // the first step counted its own frame
    world.engine.time().timeScale = 1;
    // Two frames after the pause bring one more step, from 0.25 to 0.5; the 20 paused frames add
    // nothing.
    world.Frames(2, kDt);
    EXPECT_EQ(end.images[0][0]->color.a, 0.5f);
}

TEST(RetryButton, ReloadsTheGameSceneAtAnyMoment) {
    // Frames after activation at which retry is pressed: before it, in the fade, in the fill, after.
    for (int moment : {-1, 1, 6, 20}) {
        SCOPED_TRACE("moment " + std::to_string(moment));
        HudWorld world;
        int builds = 0;
        std::vector<EndScreen> screens;
        // Each load builds a new EndScreen, so `builds` counts the loads and `screens[0]` stays
        // the first one.
        world.engine.RegisterScene("GameScene", [&](Engine& e) {
            ++builds;
            screens.emplace_back(e);
        });
        ASSERT_TRUE(world.engine.LoadSceneNow("GameScene"));
        world.Frame(kDt);
        // A Ref turns false once its object is destroyed, so it can be asked after the reload,
        // when the raw pointer could not.
        Ref<DeathScreen> first = screens[0].screen;
        if (moment >= 0) {
            first->Activate(300);
            world.Frames(moment, kDt);
        }
        ASSERT_TRUE(screens[0].button->Tap());
        world.Frame(kDt);
        EXPECT_EQ(builds, 2);
        EXPECT_EQ(world.engine.activeSceneName(), "GameScene");
        EXPECT_FALSE(first);
        // Gives any sequence left over from the old screen time to run and disturb the new one.
        world.Frames(20, kDt);
        // The argument `true` includes inactive objects; the new screen is hidden and would not be
        // found without it.
        DeathScreen* fresh = world.engine.FindObjectOfType<DeathScreen>(true);
        ASSERT_NE(fresh, nullptr);
        EXPECT_FALSE(fresh->gameObject()->activeSelf());
        // A score of 300 had put the old screen on tier 0, so 2 shows that the new screen took
        // over none of its state.
        EXPECT_EQ(fresh->tierIndex, 2);
    }
}

}  // namespace
}  // namespace coil
