/*
 * Checks that the snake registry lists snakes in creation order, that removal keeps the order of
 * the rest, and that destroying a snake takes it off the list only when the frame ends.
 */
#include <gtest/gtest.h>

#include "snake/SnakeRegistry.h"
#include "support/SnakeWorld.h"

namespace coil {
namespace {

using test::SnakeWorld;

TEST(SnakeRegistry, KeepsRegistrationOrderAndIgnoresUnknownSnakes) {
    SnakeWorld w;
    Snake* a = w.SpawnSnake({-10, 0, 0});
    Snake* b = w.SpawnSnake({0, 0, 0});
    Snake* c = w.SpawnSnake({10, 0, 0});
    EXPECT_EQ(SnakeRegistry::Of(w.engine).snakes(), (std::vector<Snake*>{a, b, c}));
    // Only the listing goes; b itself stays alive, so the repeated call below still passes a valid
    // pointer.
    SnakeRegistry::Of(w.engine).Unregister(b);
    EXPECT_EQ(SnakeRegistry::Of(w.engine).snakes(), (std::vector<Snake*>{a, c}));
    SnakeRegistry::Of(w.engine).Unregister(b);  // no longer listed
    EXPECT_EQ(SnakeRegistry::Of(w.engine).snakes(), (std::vector<Snake*>{a, c}));
}

TEST(SnakeRegistry, DestroyedSnakeIsGone) {
    SnakeWorld w;
    Snake* a = w.SpawnSnake({-10, 0, 0});
    Snake* b = w.SpawnSnake({10, 0, 0});
    w.engine.Destroy(a->gameObject());
    EXPECT_EQ(SnakeRegistry::Of(w.engine).snakes().size(), 2u) << "listed until the end of the frame";
    // One frame carries out the pending destruction; from here on a must not be dereferenced.
    w.Step();
    EXPECT_EQ(SnakeRegistry::Of(w.engine).snakes(), std::vector<Snake*>{b});
}

}  // namespace
}  // namespace coil
