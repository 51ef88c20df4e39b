// How the player's snake stands out: its larger label, bots' labels fading where they crowd
// its head, its glow, and the shimmer of every snake whose head cannot die yet.
#include <gtest/gtest.h>

#include <algorithm>

#include "hud/HudWorld.h"
#include "hud/Name.h"
#include "platform/render/Highlight.h"
#include "platform/render/SceneView.h"
#include "snake/Head.h"

namespace coil {
namespace {

using test::HudWorld;

Label& NameLabel(Snake* s) {
    return *s->nameField;
}

// Camera straight down from 20 units over a 1080 x 1920 screen: about 83 pixels per unit.
TEST(SnakeLabels, BotLabelsFadeNearThePlayersHeadAndThePlayersLabelIsLarger) {
    HudWorld world;
    world.AddCamera();
    Snake* player = world.SpawnSnake(Vec3(0.0f));
    player->player = true;
    const Vec3 playerLabelScale = NameLabel(player).transform()->localScale();
    struct Case {
        float x;
        float lowest, highest;
    };
    const Case cases[] = {
        {0.3f, Name::kFadedAlpha, Name::kFadedAlpha},  // right over the player's head
        {2.5f, Name::kFadedAlpha + 0.05f, 0.95f},      // part way out
        {6.0f, 1.0f, 1.0f},                            // well clear
    };
    std::vector<Snake*> bots;
    for (const Case& c : cases) bots.push_back(world.SpawnSnake(Vec3(c.x, 0, 0)));
    world.Frames(3);
    for (size_t i = 0; i < bots.size(); ++i) {
        const float fade = NameLabel(bots[i]).fade;
        EXPECT_GE(fade, cases[i].lowest - 1e-5f) << "bot at x " << cases[i].x;
        EXPECT_LE(fade, cases[i].highest + 1e-5f) << "bot at x " << cases[i].x;
        EXPECT_NEAR(NameLabel(bots[i]).displayColor().a, fade, 1e-5f);
    }
    EXPECT_EQ(NameLabel(player).fade, 1.0f);
    // Scaled once, not once per frame.
    EXPECT_EQ(NameLabel(player).transform()->localScale(), playerLabelScale * Name::kPlayerLabelScale);
    EXPECT_EQ(NameLabel(bots[0]).transform()->localScale(), playerLabelScale);

    // With the player gone nothing is crowded.
    world.engine.Destroy(player->gameObject());
    world.Frames(2);
    for (Snake* bot : bots) EXPECT_EQ(NameLabel(bot).fade, 1.0f);
}

TEST(SnakeLook, EverySnakeShimmersWhileItsHeadCannotDieAndOnlyThePlayerGlows) {
    HudWorld world;
    Snake* player = world.SpawnSnake(Vec3(0.0f));
    player->player = true;
    Snake* bot = world.SpawnSnake(Vec3(5, 0, 0));
    const Highlight* playerLook = player->gameObject()->GetComponent<Highlight>();
    const Highlight* botLook = bot->gameObject()->GetComponent<Highlight>();
    ASSERT_NE(playerLook, nullptr);
    ASSERT_NE(botLook, nullptr);
    float lowest = 1, highest = 0;
    while (world.engine.time().time < Head::kGracePeriod - 0.03f) {
        world.Frame();
        lowest = std::min(lowest, botLook->brightness);
        highest = std::max(highest, botLook->brightness);
        ASSERT_EQ(playerLook->brightness, botLook->brightness);
    }
    EXPECT_LT(lowest, 0.1f) << "the shimmer pulses";
    EXPECT_GT(highest, 0.4f);
    world.RunFor(0.1f);
    EXPECT_EQ(botLook->brightness, 0.0f) << "no shimmer once the head can die";
    EXPECT_EQ(playerLook->brightness, 0.0f);
    EXPECT_GT(playerLook->glowWidth, 0.0f);
    EXPECT_EQ(botLook->glowWidth, 0.0f);

    // In the frame's draw list: a glow behind the player's head, none behind the bot's.
    DrawList list;
    BuildDrawList(world.engine, list);
    ASSERT_EQ(list.glows.size(), 1u);
    EXPECT_EQ(list.glows[0].center, player->head->position());
}

}  // namespace
}  // namespace coil
