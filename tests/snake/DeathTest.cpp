/*
 * Checks what a snake's death leaves behind and who notices it: food where the body stood, a shake
 * and a haptic when the player is involved, one died event, and no stale entries in the grid or
 * registry. Each test builds its own world, brings about the death by calling Die or through a
 * contact, and then reads the registries that belong to that engine. Food and effects are there as
 * soon as Die returns, while the snake itself is gone after the next step, so some tests step the
 * world before looking.
 */
#include <gtest/gtest.h>

#include "food/FoodRegistry.h"
#include "match/Match.h"
#include "snake/SnakeRegistry.h"
#include "support/SnakeWorld.h"

namespace coil {
namespace {

using test::SnakeWorld;

struct CorpseCase {
    const char* tpl;
    std::vector<size_t> segmentsWithFood;  // between the head's and the tail's pieces
};

class SnakeCorpseTest : public ::testing::TestWithParam<CorpseCase> {};

TEST_P(SnakeCorpseTest, LeavesFoodAtHeadEveryFourthSegmentAndTail) {
    const CorpseCase& c = GetParam();
    SnakeWorld w;
    Snake* s = w.SpawnSnake({2, 0, 3}, 30.0f, c.tpl);
    s->targetPoint = {-10, 0, 10};
    w.Step(20);  // bent, so every part stands somewhere of its own
    // Positions are copied before the death, in the order the food is expected: head, chosen
    // segments, tail.
    std::vector<Vec3> expected{s->head->position()};
    for (size_t i : c.segmentsWithFood) expected.push_back(s->bodyParts[i]->position());
    expected.push_back(s->tail->position());
    const size_t n = s->bodyParts.size();
    // Ties the table to the real segment count, in integer division: 10 segments give 12 / 4 + 2 =
    // 5 pieces, and 1 segment gives 3 / 4 + 2 = 2, the head's and the tail's alone.
    ASSERT_EQ(expected.size(), (n + 2) / 4 + 2);

    s->Die(nullptr);
    const auto& foods = FoodRegistry::Of(w.engine).existing;
    ASSERT_EQ(foods.size(), expected.size());
    // Pieces take the template's own rotation, whichever way the bent body was facing.
    const Quat meatRotation = w.Tpl("Meat").root()->transform().localRotation();
    for (size_t i = 0; i < expected.size(); ++i) {
        const Food& f = *foods[i];
        EXPECT_EQ(f.transform()->position(), expected[i]) << "piece " << i;
        EXPECT_EQ(f.transform()->rotation(), meatRotation);
        EXPECT_EQ(f.transform()->parent(), nullptr);
        EXPECT_EQ(f.eaten.SubscriberCount(), 1u) << "handed to the food field as a run-time item";
        EXPECT_TRUE(w.GridHolds(f.gameObject()->GetComponent<GridElement>()));
    }
}

INSTANTIATE_TEST_SUITE_P(SegmentCounts, SnakeCorpseTest,
                         ::testing::Values(CorpseCase{"Snake10", {1, 5, 9}}, CorpseCase{"Snake4", {1}},
                                           CorpseCase{"Snake2", {1}}, CorpseCase{"Snake1", {}}),
                         [](const auto& info) { return std::string(info.param.tpl); });

enum class Killer { None, Player, Bot };

// The last field is the expected outcome: effects appear when the victim or the killer is the
// player, and a wall death has no killer.
struct EffectCase {
    const char* name;
    bool victimIsPlayer;
    Killer killer;
    bool effects;
};

class SnakeDeathEffectTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(SnakeDeathEffectTest, ShakeAndHapticOnlyWhenThePlayerIsInvolved) {
    const EffectCase& c = GetParam();
    SnakeWorld w;
    CameraShaker* shaker = w.AddCamera();
    Snake* victim = w.SpawnSnake({-10, 0, 0});
    Snake* other = w.SpawnSnake({10, 0, 0});
    victim->player = c.victimIsPlayer;
    other->player = c.killer == Killer::Player;
    victim->Die(c.killer == Killer::None ? nullptr : other);

    if (c.effects) {
        EXPECT_EQ(w.haptics.played, std::vector<HapticPreset>{HapticPreset::MediumImpact});
        EXPECT_TRUE(shaker->positionShaking());
        EXPECT_TRUE(shaker->rotationShaking());
    } else {
        EXPECT_TRUE(w.haptics.played.empty());
        EXPECT_FALSE(shaker->positionShaking());
        EXPECT_FALSE(shaker->rotationShaking());
    }
    // The snake is gone before StopWiggling is due: the rotation shake ends at its own limit.
    w.RunFor(0.3f);
    EXPECT_EQ(shaker->rotationShaking(), c.effects);
    // This makes 0.7 s since the death. The rotation shake was still on at 0.3 s, so its limit
    // lies between the two.
    w.RunFor(0.4f);
    EXPECT_FALSE(shaker->rotationShaking());
    EXPECT_EQ(shaker->positionShaking(), c.effects) << "the position shake stays on";
}

INSTANTIATE_TEST_SUITE_P(Deaths, SnakeDeathEffectTest,
                         ::testing::Values(EffectCase{"PlayerByWall", true, Killer::None, true},
                                           EffectCase{"PlayerByBot", true, Killer::Bot, true},
                                           EffectCase{"BotByPlayer", false, Killer::Player, true},
                                           EffectCase{"BotByBot", false, Killer::Bot, false},
                                           EffectCase{"BotByWall", false, Killer::None, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SnakeDeath, PlayerDeathWithoutCameraStillPlaysTheHaptic) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    s->player = true;
    s->Die(nullptr);
    EXPECT_EQ(w.haptics.played, std::vector<HapticPreset>{HapticPreset::MediumImpact});
    // Runs the removal that follows a death, which must also work without a camera.
    w.Step();
}

TEST(SnakeDeath, DiedIsRaisedFirstWithTheSnakeComplete) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    // Starting at 99 makes the test fail if the handler never runs, since 0 is the expected
    // answer.
    size_t foodsSeen = 99, partsSeen = 0;
    s->died.Subscribe([&] {
        foodsSeen = FoodRegistry::Of(w.engine).existing.size();
        partsSeen = s->gridElements.size();
    });
    s->Die(nullptr);
    EXPECT_EQ(foodsSeen, 0u);
    // Ten segments plus head and tail.
    EXPECT_EQ(partsSeen, 12u);
}

TEST(SnakeDeath, DestroyedSnakeLeavesNothingInGridOrRegistry) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake({4, 0, 4});
    Snake* bystander = w.SpawnSnake({-10, 0, -10});
    w.Step(3);
    // Collected before the death, because the snake's own list can no longer be read after the
    // step.
    std::vector<const GridElement*> elements;
    for (const auto& e : s->gridElements) elements.push_back(e.get());
    Ref<Snake> ref = s;
    s->Die(nullptr);
    w.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(SnakeRegistry::Of(w.engine).snakes(), std::vector<Snake*>{bystander});
    for (const GridElement* e : elements) EXPECT_FALSE(w.GridHolds(e));
    // An exact total catches leftovers that the loop above does not look for: only the bystander's
    // parts and the food may be filed.
    EXPECT_EQ(Match::Of(w.engine).grid.FiledCount(),
              bystander->gridElements.size() + FoodRegistry::Of(w.engine).existing.size());
    EXPECT_EQ(Match::Of(w.engine).grid.CheckInvariant(), "");
}

TEST(SnakeDeath, SecondDeathInTheSameLifeDoesNothing) {
    SnakeWorld w;
    CameraShaker* shaker = w.AddCamera();
    Snake* s = w.SpawnSnake();
    Snake* player = w.SpawnSnake({10, 0, 10});
    player->player = true;
    int died = 0;
    s->died.Subscribe([&] { ++died; });
    s->Die(nullptr);
    s->Die(player);  // a later contact, credited to the player: still no second death
    s->Die(nullptr);
    EXPECT_EQ(died, 1);
    // Five is one corpse: the head's piece, those of segments 1, 5 and 9, and the tail's. A second
    // death would have doubled it.
    EXPECT_EQ(FoodRegistry::Of(w.engine).existing.size(), 5u);
    EXPECT_TRUE(w.haptics.played.empty());
    EXPECT_FALSE(shaker->positionShaking());
    w.Step();
    // The dead head eats nothing, not even the piece left under it.
    EXPECT_EQ(FoodRegistry::Of(w.engine).existing.size(), 5u);
    EXPECT_EQ(w.CountRoots("Puff"), 0u);
}

TEST(SnakeDeath, ContactsInLaterFixedStepsOfTheDyingFrameLeaveOneCorpse) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake({0.25f, 0, 0.5f});
    Snake* enemy = w.SpawnSnake({20, 0, 20});
    s->speed = enemy->speed = 0.0f;
    s->targetPoint = {0.25f, 0, 50};
    // Contacts are ignored early in a snake's life, so it is aged past that period first.
    SnakeWorld::Age(*s, 10.0f);
    // The centres are 1.25 apart and the radii add up to 1.5, so this part touches the head. It
    // also lies in the neighbouring grid cell, as the head does not find parts in its own.
    w.MakePart(*enemy, {-1.0f, 0, 0.5f}, 1.0f, 10.0f);
    int died = 0;
    s->died.Subscribe([&] { ++died; });
    w.engine.Frame(0.06f);  // three fixed steps; the head touches in each while the snake lasts
    EXPECT_EQ(w.engine.time().fixedStepCount, 3);
    EXPECT_EQ(died, 1);
    // One set of five pieces, all left on the ground: the dead head above one eats nothing.
    EXPECT_EQ(FoodRegistry::Of(w.engine).existing.size(), 5u);
    EXPECT_EQ(w.CountRoots("Puff"), 0u);
}

}  // namespace
}  // namespace coil
