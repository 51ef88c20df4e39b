#include <gtest/gtest.h>

#include "support/SnakeWorld.h"

namespace coil {
namespace {

using support::SnakeWorld;

TEST(SnakeRegistry, KeepsRegistrationOrderAndIgnoresUnknownSnakes) {
    SnakeWorld w;
    Snake* a = w.SpawnSnake({-10, 0, 0});
    Snake* b = w.SpawnSnake({0, 0, 0});
    Snake* c = w.SpawnSnake({10, 0, 0});
    EXPECT_EQ(LeaderBoard::snakes(), (std::vector<Snake*>{a, b, c}));
    LeaderBoard::Unregister(b);
    EXPECT_EQ(LeaderBoard::snakes(), (std::vector<Snake*>{a, c}));
    LeaderBoard::Unregister(b);  // no longer listed
    EXPECT_EQ(LeaderBoard::snakes(), (std::vector<Snake*>{a, c}));
}

TEST(SnakeRegistry, DestroyedSnakeIsGone) {
    SnakeWorld w;
    Snake* a = w.SpawnSnake({-10, 0, 0});
    Snake* b = w.SpawnSnake({10, 0, 0});
    w.engine.Destroy(a->gameObject());
    EXPECT_EQ(LeaderBoard::snakes().size(), 2u) << "listed until the end of the frame";
    w.Step();
    EXPECT_EQ(LeaderBoard::snakes(), std::vector<Snake*>{b});
}

}  // namespace
}  // namespace coil
