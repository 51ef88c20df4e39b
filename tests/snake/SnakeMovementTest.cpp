/*
 * Drives snakes through a headless SnakeWorld at the engine's fixed time step and reads back yaw,
 * positions, registries and grid contents. The turn and gap tests take their expected numbers from
 * case structs, so a new situation is a new row rather than new code. The set-up tests look before
 * the first step, because creation alone has to fill the lists, whereas grid entries take up their
 * real positions only once a step has run. The last test runs a crowded arena and checks the grid
 * after every fixed step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "food/FoodRegistry.h"
#include "match/Match.h"
#include "snake/SnakeRegistry.h"
#include "support/Arena.h"
#include "support/SnakeWorld.h"

namespace coil {
namespace {

using test::SnakeWorld;

// Yaw of the head in (-180, 180].
float Yaw(const Snake& s) {
    // A left turn of 3.6 degrees may read as 356.4; it becomes -3.6, so left and right cases
    // compare with plain signed numbers.
    const float y = s.head->eulerAngles().y;
    return y > 180.0f ? y - 360.0f : y;
}

// Yaw 0 looks along +z and positive yaw turns toward +x, hence sine for x and cosine for z:
// AtYaw(2, 10) is about (0.35, 0, 9.99).
Vec3 AtYaw(float deg, float distance) {
    return {std::sin(deg * kDegToRad) * distance, 0.0f, std::cos(deg * kDegToRad) * distance};
}

struct TurnCase {
    const char* name;
    Vec3 target;  // the head stands at the origin facing +z and does not move
    // Yaws in degrees. A settling case needs afterOne equal to afterTwo, because the later steps
    // are compared with afterOne.
    float afterOne;
    float afterTwo;
    bool settles;  // the target direction is reached: later steps stay on it
};

class SnakeTurnTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(SnakeTurnTest, TurnsTowardTargetAtABoundedRate) {
    const TurnCase& c = GetParam();
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    s->speed = 0.0f;  // angleChangePerSecond 180 at 0.02 s: at most 3.6 degrees a step
    s->targetPoint = c.target;
    w.Step();
    EXPECT_NEAR(Yaw(*s), c.afterOne, 1e-4f);
    w.Step();
    EXPECT_NEAR(Yaw(*s), c.afterTwo, 1e-3f);
    if (!c.settles) return;
    for (int i = 0; i < 20; ++i) {
        w.Step();
        // Two steps have already run, so i = 0 is the third.
        EXPECT_NEAR(Yaw(*s), c.afterOne, 0.05f) << "step " << i + 3;
    }
}

// RightButHigh expects the same yaws as FarRight, so height must not affect the turn. The
// two-degree targets lie within one 3.6 degree step and must be hit without overshoot. Behind, on
// the head and right above give no usable side to turn to, and the yaw stays at 0.
INSTANTIATE_TEST_SUITE_P(Targets, SnakeTurnTest,
                         ::testing::Values(TurnCase{"FarRight", {10, 0, 0}, 3.6f, 7.2f, false},
                                           TurnCase{"FarLeft", {-10, 0, 0.5f}, -3.6f, -7.2f, false},
                                           TurnCase{"TwoDegreesRight", AtYaw(2.0f, 10.0f), 2.0f, 2.0f, true},
                                           TurnCase{"TwoDegreesLeft", AtYaw(-2.0f, 10.0f), -2.0f, -2.0f,
                                                    true},
                                           TurnCase{"RightButHigh", {10, 7, 0}, 3.6f, 7.2f, false},
                                           TurnCase{"StraightBehind", {0, 0, -10}, 0.0f, 0.0f, true},
                                           TurnCase{"StraightAhead", {0, 0, 10}, 0.0f, 0.0f, true},
                                           TurnCase{"OnTheHead", {4e-6f, 0, 3e-6f}, 0.0f, 0.0f, true},
                                           TurnCase{"RightAbove", {0, 10, 0}, 0.0f, 0.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SnakeMovement, TargetBehindNeverStartsATurnWhileTheHeadRunsAway) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    s->targetPoint = {0, 0, -20};
    w.Step(50);
    // Compared exactly: even a rounding-sized turn would give the target a side and let the turn
    // grow over the 50 steps. The distance is 50 steps of 5 * 0.02 = 0.1, so 5 units.
    EXPECT_EQ(Yaw(*s), 0.0f);
    EXPECT_NEAR(s->head->position().z, 50 * 5 * 0.02f, 1e-3f);
}

struct GapCase {
    float overTime;
    float gap;
};

class SnakeGapTest : public ::testing::TestWithParam<GapCase> {};

TEST_P(SnakeGapTest, StraightRunSettlesToEqualGaps) {
    // Scale 20 gives 180 cells a side instead of the default 90, leaving room for a head that
    // starts at z = -60 and covers 6 s * 5 = 30 units.
    SnakeWorld w(20.0f);
    Snake* s = w.SpawnSnake({0, 0, -60});
    s->overTime = GetParam().overTime;
    s->targetPoint = {0, 0, 1000};
    // Turns false if the snake dies during the run, so the assertion below stops the test before
    // the raw pointer is used again.
    Ref<Snake> alive = s;
    w.RunFor(6.0f);
    ASSERT_TRUE(alive);
    // Head, ten segments and tail in following order: 12 points, 11 gaps.
    std::vector<Vec3> chain{s->head->position()};
    for (const auto& part : s->bodyParts) chain.push_back(part->position());
    chain.push_back(s->tail->position());
    for (size_t i = 1; i < chain.size(); ++i)
        EXPECT_NEAR(glm::length(chain[i - 1] - chain[i]), GetParam().gap, 2e-4f) << "gap " << i;
}

// With the template's own overTime of 0.1 the gap stays at its 0.45 spacing; halving overTime
// pulls the chain together to 0.1997.
INSTANTIATE_TEST_SUITE_P(OverTime, SnakeGapTest,
                         ::testing::Values(GapCase{0.1f, 0.45f}, GapCase{0.05f, 0.1997f}));

// No step runs here, so everything checked must be done by the time SpawnSnake returns. The
// template's 10 segments at a bodyPartCost of 10 agree with the score of 100, and head and tail
// bring the grid elements to 12.
TEST(SnakeSetUp, FillsListsScoreAndRegistryDuringCreation) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake({3, 0, 4});
    EXPECT_EQ(s->score, 100);
    EXPECT_EQ(s->initialPartCount, 10);
    EXPECT_EQ(s->bodyParts.size(), 10u);
    ASSERT_EQ(s->gridElements.size(), 12u);
    EXPECT_EQ(s->segmentVelocities.size(), 10u);
    // The order is head, segments from front to back, tail; segment i therefore sits at index i +
    // 1.
    EXPECT_EQ(s->gridElements.front()->gameObject(), s->head->gameObject());
    EXPECT_EQ(s->gridElements.back()->gameObject(), s->tail->gameObject());
    for (size_t i = 0; i < s->bodyParts.size(); ++i)
        EXPECT_EQ(s->gridElements[i + 1]->gameObject(), s->bodyParts[i]->gameObject());
    ASSERT_TRUE(s->nameField);
    EXPECT_EQ(s->nameField->gameObject()->name, "Name");
    EXPECT_FALSE(s->player);
    EXPECT_EQ(s->targetPoint, Vec3(0.0f));
    EXPECT_EQ(SnakeRegistry::Of(w.engine).snakes(), std::vector<Snake*>{s});
    EXPECT_EQ(Match::Of(w.engine).grid.FiledCount(), 12u);
}

TEST(SnakeSetUp, EntriesAreFiledAtTemplatePositionsUntilTheFirstStep) {
    SnakeWorld w;
    // At yaw 90 the body trails toward -x, from the head at x = 10 to the tail at x = 5.05, all at
    // z = 7. No part is near the origin, so a stale entry is easy to tell from a moved one.
    Snake* s = w.SpawnSnake({10, 0, 7}, 90.0f);
    const CellIndex templateCell = Match::Of(w.engine).grid.CellOf(Vec3(0.0f));
    for (const auto& e : s->gridElements) {
        EXPECT_EQ(e->worldPosition, Vec3(0.0f));
        EXPECT_EQ(Match::Of(w.engine).grid.CellOf(e->worldPosition), templateCell);
    }
    EXPECT_EQ(Match::Of(w.engine).grid.CellList(templateCell.x, templateCell.z).size(), 12u);
    w.Step();
    for (const auto& e : s->gridElements) {
        // The requested position; the transform holds it through its parent, up to rounding.
        EXPECT_LT(glm::length(e->worldPosition - e->transform()->position()), 1e-5f);
        EXPECT_NE(Match::Of(w.engine).grid.CellOf(e->worldPosition), templateCell);
    }
    EXPECT_EQ(Match::Of(w.engine).grid.CheckInvariant(), "");
}

TEST(SnakeSetUp, TemplateWithoutPartsIsReportedAndLeftInert) {
    SnakeWorld w;
    GameObject* g = w.engine.CreateGameObject("Broken");
    Snake* s = g->AddComponent<Snake>();
    // SnakeWorld clears the log after building its templates, so a line found here comes from the
    // broken snake. The assertion also guards the call to back().
    ASSERT_FALSE(w.logLines.empty());
    EXPECT_NE(w.logLines.back().find("needs head, tail and bodyPartsGO"), std::string::npos);
    EXPECT_TRUE(SnakeRegistry::Of(w.engine).snakes().empty());
    w.Step(3);  // moves nothing, fails nothing
    EXPECT_TRUE(s->gridElements.empty());
}

TEST(SnakeMovement, FollowerOnItsLeaderKeepsItsRotation) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    s->speed = 0.0f;
    // Segment 0 sits on the head at rest: it has no direction to look in.
    const Quat before = FromEuler(0, 33, 0);
    s->bodyParts[0]->SetPositionAndRotation(s->head->position(), before);
    w.Step();
    // Exact comparisons: the segment has to be left as it was, since a direction computed from a
    // zero offset would spoil its rotation.
    EXPECT_EQ(s->bodyParts[0]->position(), s->head->position());
    EXPECT_EQ(s->bodyParts[0]->rotation(), before);
}

TEST(SnakeMovement, GridInvariantHoldsAfterEveryStepOfAMultiSnakeRun) {
    SnakeWorld w;
    test::Arena arena(w, {.halfSize = 12.0f, .snakes = 10, .food = 60, .replenish = true, .seed = 11});
    std::string fault;
    long long checked = 0;
    // Runs inside w.Step(). Only the first fault is kept, and it ends the loop below, so the
    // message describes the original break and not its consequences.
    w.engine.afterFixedStep = [&] {
        if (fault.empty()) fault = Match::Of(w.engine).grid.CheckInvariant();
        ++checked;
    };
    int deaths = 0;
    for (int i = 0; i < 1500 && fault.empty(); ++i) {
        // Steering comes first because fresh snakes have no target yet. Replenish refills the
        // arena to 10 snakes, so the number it spawns equals the number that died in that step.
        arena.Steer();
        w.Step();
        deaths += arena.Replenish();
    }
    EXPECT_EQ(fault, "");
    // Shows that the hook really ran, once per frame; without this an unused hook would pass as a
    // run without faults.
    EXPECT_EQ(checked, 1500);
    EXPECT_GT(deaths, 0) << "the run should include deaths and replacements";
    // Filed: every live snake part and every food item inside the grid.
    size_t parts = 0;
    // The references can be followed without a check because the loop's last Replenish dropped the
    // dead ones.
    for (const auto& r : arena.snakes) parts += r->gridElements.size();
    EXPECT_EQ(Match::Of(w.engine).grid.FiledCount(), parts + FoodRegistry::Of(w.engine).gridElements.size());
}

}  // namespace
}  // namespace coil
