#include <gtest/gtest.h>

#include <vector>

#include "hud/HudWorld.h"
#include "hud/Name.h"
#include "hud/TapText.h"
#include "platform/tween/Tweens.h"

namespace coil {
namespace {

using test::HudWorld;

float QuatDistance(const Quat& a, const Quat& b) {
    // q and -q are the same rotation.
    return std::min(glm::length(glm::vec4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w)),
                    glm::length(glm::vec4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w)));
}

TEST(NameLabel, KeepsItsWorldOrientationThroughAFullTurnOfTheSnake) {
    HudWorld world;
    Snake* snake = world.SpawnSnake(Vec3(0.0f), 0.0f, "Mover");
    Transform& label = *snake->nameField->transform();
    const Quat flat = FromEuler(90, 0, 0);
    world.Frame();
    for (int i = 0; i < 120; ++i) {
        // The head swings round a full circle, target point to its right.
        Transform& head = *snake->head;
        snake->targetPoint = head.position() + head.right();
        world.Frame();
        ASSERT_LT(QuatDistance(label.rotation(), flat), 1e-6f) << "frame " << i;
    }
    EXPECT_LT(Angle(label.forward(), Vec3(0, -1, 0)), 1e-3f);  // facing straight down
    EXPECT_LT(Angle(label.up(), Vec3(0, 0, 1)), 1e-3f);        // top toward world +z
}

TEST(TapTextPrompt, SwingsBetweenItsScaleAndTheTargetForever) {
    HudWorld world;
    GameObject* g = world.engine.CreateGameObject("Tap To Play");
    TapText* pulse = g->AddComponent<TapText>();
    pulse->scaleMultip = 1.2f;
    pulse->scaleTime = 0.5f;
    pulse->ease = Ease::Linear;
    constexpr float dt = 0.0625f;
    std::vector<float> x;
    for (int i = 0; i < 33; ++i) {
        world.Frame(dt);
        x.push_back(g->transform().localScale().x);
    }
    // 1 -> 1.2 over 0.5 s, back to 1 over the next 0.5 s, and again.
    for (int swing = 0; swing < 4; ++swing) {
        const float peak = swing % 2 == 0 ? 1.2f : 1.0f;
        EXPECT_NEAR(x[static_cast<size_t>(8 * swing + 8 - 1)], peak, 1e-4f) << "swing " << swing;
    }
    EXPECT_NEAR(x[1], 1.05f, 1e-4f);  // a quarter swing in, linearly
    EXPECT_EQ(g->transform().localScale().x, g->transform().localScale().z);
    EXPECT_EQ(world.engine.tweens().ActiveCount(), 1u);

    world.engine.Destroy(g);
    world.Frame(dt);
    world.Frame(dt);
    EXPECT_EQ(world.engine.tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace coil
