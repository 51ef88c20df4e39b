/*
 * Checks how often the two service starters call their clients across scene loads. The fixture
 * installs recording clients, registers a scene holding both starters, and the tests count calls
 * after running frames. The clients and the analytics flag are shared by the whole process, so
 * each test sets them up and puts them back.
 */
#include <gtest/gtest.h>

#include "hud/HudWorld.h"
#include "platform/services/Analytics.h"
#include "platform/services/Social.h"
#include "services/AnalyticsStarter.h"
#include "services/SocialStarter.h"

namespace coil {
namespace {

using test::HudWorld;

class StartupTest : public ::testing::Test {
  protected:
    StartupTest() {
        AnalyticsStarter::ResetForTests();
        Analytics::SetClient(&analytics);
        Social::SetClient(&social);
        world.engine.RegisterScene("GameScene", [](Engine& e) {
            e.CreateGameObject("Services")->AddComponent<AnalyticsStarter>();
            e.CreateGameObject("Social")->AddComponent<SocialStarter>();
        });
    }
    // Runs before the members are destroyed, so the services never keep a pointer to a dead
    // recording client.
    ~StartupTest() override {
        Analytics::SetClient(nullptr);
        Social::SetClient(nullptr);
        AnalyticsStarter::ResetForTests();
    }
    HudWorld world;
    RecordingAnalyticsClient analytics;
    RecordingSocialClient social;
};

TEST_F(StartupTest, AnalyticsStartsOncePerProcessAndSocialOnEveryLoad) {
    ASSERT_TRUE(world.engine.LoadSceneNow("GameScene"));
    EXPECT_EQ(analytics.initializeCount, 0u);  // at the start step, not at creation
    world.Frame();
    EXPECT_EQ(analytics.initializeCount, 1u);
    ASSERT_EQ(social.calls.size(), 1u);
    for (int reload = 0; reload < 3; ++reload) {
        ASSERT_TRUE(world.engine.LoadScene("GameScene"));
        // The first frame ends by swapping the scenes; the second runs the new starters. Three
        // reloads after the first load make four social calls.
        world.Frame();
        world.Frame();
    }
    EXPECT_EQ(analytics.initializeCount, 1u);
    EXPECT_TRUE(AnalyticsStarter::initialized());
    ASSERT_EQ(social.calls.size(), 4u);
    for (const RecordingSocialClient::Call& c : social.calls) {
        EXPECT_FALSE(c.hadInitializedCallback);
        EXPECT_FALSE(c.hadHiddenCallback);
        EXPECT_EQ(c.authResponse, "");
    }
}

TEST_F(StartupTest, WithoutClientsTheStartersRunOnTheNoOpOnes) {
    Analytics::SetClient(nullptr);
    Social::SetClient(nullptr);
    ASSERT_TRUE(world.engine.LoadSceneNow("GameScene"));
    world.Frame();
    EXPECT_TRUE(AnalyticsStarter::initialized());
    // The recording clients were replaced before the load, so they must have seen nothing.
    EXPECT_EQ(analytics.initializeCount, 0u);
    EXPECT_TRUE(social.calls.empty());
}

}  // namespace
}  // namespace coil
