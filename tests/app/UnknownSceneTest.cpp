// Retry on an engine that has no scene of that name: one log line, and the scene in play stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/RetryButton.h"
#include "platform/core/Engine.h"

namespace coil {
namespace {

TEST(UnknownScene, RetryLogsOnceAndKeepsTheCurrentScene) {
    Engine engine;
    std::vector<std::string> lines;
    engine.log = [&](const std::string& line) { lines.push_back(line); };
    engine.RegisterScene("Other", [](Engine& e) { e.CreateGameObject("Other thing"); });
    ASSERT_TRUE(engine.LoadSceneNow("Other"));
    GameObject* button = engine.CreateGameObject("Retry");
    RetryButton* retry = button->AddComponent<RetryButton>();
    const Ref<GameObject> kept(button);

    EXPECT_TRUE(retry->CallOperation("Activate"));
    for (int i = 0; i < 3; ++i) engine.Frame(0.02f);

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"GameScene\" does not exist"), std::string::npos) << lines[0];
    EXPECT_EQ(engine.activeSceneName(), "Other");
    EXPECT_TRUE(kept);
    EXPECT_EQ(engine.objectCount(), 2u);
}

}  // namespace
}  // namespace coil
