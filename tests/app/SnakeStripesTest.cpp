// Each snake type carries a cue beside its colour: the game data's stripes, on the player's
// snake and the bots alike, one segment in `stripeEvery` in the stripe colour.
#include <gtest/gtest.h>

#include <set>

#include "app/HostDriver.h"
#include "app/Session.h"
#include "flow/TapStart.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "snake/Snake.h"
#include "snake/SnakeRegistry.h"
#include "snake/SnakeStripes.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

// Starts a real match from the shipped settings path, lets it run 50 steps, then walks the snakes
// in the registry and compares the colour of each body segment with the snake's own stripe rule.
// It closes by counting the distinct patterns found.
TEST(SnakeStripesTest, EveryTypeShowsItsOwnPatternOnEverySnake) {
    test::TempFolder folder;
    Session session(Options{}, folder.Path());
    session.settings().SetInt("tutorialCompleted", 1);
    HostDriver host(session);
    Engine& engine = session.engine();
    engine.FindObjectOfType<TapStart>()->Activate();
    for (int i = 0; i < 50; ++i) host.Step();

    std::set<int32_t> patterns;
    int checked = 0;
    for (const Snake* s : SnakeRegistry::Of(engine).snakes()) {
        const SnakeStripes* stripes = s->gameObject()->GetComponent<SnakeStripes>();
        // A snake without the component counts as pattern 0, so a plain snake is one of the three
        // patterns wanted below.
        patterns.insert(stripes != nullptr ? stripes->every : 0);
        for (size_t i = 0; i < s->bodyParts.size(); ++i) {
            const Transform* t = s->bodyParts[i].get();
            ASSERT_NE(t, nullptr);
            const MeshRenderer* r = t->gameObject()->GetComponentInChildren<MeshRenderer>();
            ASSERT_NE(r, nullptr);
            // Counting from one puts the stripes at the end of each group: with `every` at 4,
            // indices 3, 7 and 11 carry them.
            const bool stripe = stripes != nullptr && (i + 1) % static_cast<size_t>(stripes->every) == 0;
            // Compared both ways, so a stripe colour on a segment between the stripes fails too.
            EXPECT_EQ(stripes != nullptr && r->color == stripes->color, stripe)
                << s->gameObject()->name << " segment " << i;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GE(patterns.size(), 3u) << "the types on the field tell themselves apart by pattern";
}

}  // namespace
}  // namespace coil
