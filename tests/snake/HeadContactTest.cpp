#include <gtest/gtest.h>

#include "support/SnakeWorld.h"

namespace coil {
namespace {

using test::SnakeWorld;

// The grid has 90 cells along each axis, from -45: cell x 44 is [-1, 0), 45 is [0, 1), 46 is [1, 2).
// The victim's head stands still at (0.25, 0, 0.5), radius 0.5; stray parts belong to a far
// enemy that stands still too.
class HeadContactTest : public ::testing::Test {
  protected:
    HeadContactTest() {
        victim = w.SpawnSnake(kHead);
        enemy = w.SpawnSnake({20, 0, 20});
        victim->speed = enemy->speed = 0.0f;
        victim->targetPoint = {kHead.x, 0, 50};
        enemy->targetPoint = {20, 0, 50};
        victim->died.Subscribe([this] { deathTimes.push_back(w.engine.time().time); });
        victimHead = victim->head->gameObject()->GetComponent<Head>();
        w.Step();  // files every entry at its part's real position; no checks yet
    }
    GridElement* Stray(float x, float radius, float age = 10.0f) {
        return w.MakePart(*enemy, {x, 0.0f, kHead.z}, radius, age);
    }

    static constexpr Vec3 kHead{0.25f, 0.0f, 0.5f};
    SnakeWorld w;
    Snake* victim = nullptr;
    Snake* enemy = nullptr;
    Ref<Head> victimHead;
    std::vector<float> deathTimes;
};

TEST_F(HeadContactTest, NewSnakeIgnoresContactsForItsFirstSecondAndAHalf) {
    Stray(-0.5f, 0.5f);
    w.RunFor(1.4f);
    EXPECT_TRUE(deathTimes.empty());
    w.RunFor(0.2f);
    ASSERT_EQ(deathTimes.size(), 1u);
    EXPECT_GE(deathTimes[0], 1.5f);
    EXPECT_LT(deathTimes[0], 1.5f + 0.021f) << "the first step past the grace period";
}

struct GraceCase {
    float partAge;
    bool dies;
};

class HeadPartGraceTest : public HeadContactTest, public ::testing::WithParamInterface<GraceCase> {};

TEST_P(HeadPartGraceTest, YoungPartsAreNoObstacle) {
    SnakeWorld::Age(*victim, 10.0f);
    Stray(-0.5f, 0.5f, GetParam().partAge);
    w.Step();
    EXPECT_EQ(deathTimes.size(), GetParam().dies ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Ages, HeadPartGraceTest,
                         ::testing::Values(GraceCase{0.0f, false}, GraceCase{1.4f, false},
                                           GraceCase{1.6f, true}));

TEST_F(HeadContactTest, GrownSegmentIsNoObstacleForItsFirstSecondAndAHalf) {
    SnakeWorld::Age(*victim, 10.0f);
    SnakeWorld::Age(*enemy, 10.0f);
    const float grownAt = w.engine.time().time;
    enemy->AddBodyPart();
    Ref<GridElement> grown = enemy->gridElements[enemy->gridElements.size() - 2];
    // The enemy's body would pull it back each step: keep it touching the victim's head.
    auto pin = [&] {
        if (grown) w.MovePart(*grown, {-0.25f, 0, kHead.z});
    };
    w.engine.afterFixedStep = pin;
    pin();
    w.RunFor(1.4f);
    EXPECT_TRUE(deathTimes.empty());
    w.RunFor(0.2f);
    ASSERT_EQ(deathTimes.size(), 1u);
    EXPECT_GE(deathTimes[0] - grownAt, 1.5f);
    EXPECT_LT(deathTimes[0] - grownAt, 1.5f + 0.021f);
}

TEST_F(HeadContactTest, OwnBodyNeverKillsHoweverItCoils) {
    Snake* s = w.SpawnSnake({-20, 0, -20});
    SnakeWorld::Age(*s, 10.0f);
    s->angleChangePerSecond =
        720.0f;  // a circle of radius 0.4 around the target: the head runs over its body
    Ref<Snake> alive = s;
    int touchingOwn = 0;
    for (int i = 0; i < 250; ++i) {
        s->targetPoint = s->head->position() + s->head->right() * 0.4f;
        w.Step();
        ASSERT_TRUE(alive) << "died on its own body at step " << i;
        const GridElement& head = *s->gridElements[0];
        for (size_t k = 4; k < s->gridElements.size(); ++k)
            if (head.Touches(*s->gridElements[k])) {
                ++touchingOwn;
                break;
            }
    }
    EXPECT_GT(touchingOwn, 50);
}

struct HeadsCase {
    const char* name;
    int32_t left, right;  // scores
    bool leftDies, rightDies;
};

class HeadsMeetTest : public ::testing::TestWithParam<HeadsCase> {};

TEST_P(HeadsMeetTest, LowerScoreDiesCreditedToTheOther) {
    const HeadsCase& c = GetParam();
    SnakeWorld w;
    // Nose to nose across a cell border, heads 0.6 apart (radius 0.5 each), bodies trailing away.
    Snake* left = w.SpawnSnake({-0.3f, 0, 0.5f}, 90.0f);
    Snake* right = w.SpawnSnake({0.3f, 0, 0.5f}, -90.0f);
    for (Snake* s : {left, right}) {
        s->speed = 0.0f;
        SnakeWorld::Age(*s, 10.0f);
    }
    left->targetPoint = {100, 0, 0.5f};
    right->targetPoint = {-100, 0, 0.5f};
    left->score = c.left;
    right->score = c.right;
    // The survivor plays the player, so a kill credited to it shows as the death effects.
    (c.leftDies ? right : left)->player = true;
    int leftDied = 0, rightDied = 0;
    left->died.Subscribe([&] { ++leftDied; });
    right->died.Subscribe([&] { ++rightDied; });
    w.Step();
    EXPECT_EQ(leftDied, c.leftDies ? 1 : 0);
    EXPECT_EQ(rightDied, c.rightDies ? 1 : 0);
    const bool someoneDied = c.leftDies || c.rightDies;
    const auto& played = w.haptics.played;
    EXPECT_EQ(std::count(played.begin(), played.end(), HapticPreset::MediumImpact), someoneDied ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Scores, HeadsMeetTest,
                         ::testing::Values(HeadsCase{"LeftHigher", 120, 80, false, true},
                                           HeadsCase{"RightHigher", 80, 120, true, false},
                                           HeadsCase{"Equal", 100, 100, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NearestCase {
    const char* name;
    float lowX, lowRadius;    // returned first by the query (lower cell x)
    float highX, highRadius;  // returned second
    bool dies;
};

class HeadNearestTest : public HeadContactTest, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(HeadNearestTest, OnlyTheNearestCandidateIsTested) {
    const NearestCase& c = GetParam();
    SnakeWorld::Age(*victim, 10.0f);
    Stray(c.lowX, c.lowRadius);
    Stray(c.highX, c.highRadius);
    w.Step();
    EXPECT_EQ(deathTimes.size(), c.dies ? 1u : 0u);
}

// From the head at x = 0.25 (cell 45): x = -1 (cell 44) and x = 1.5 (cell 46) are both 1.25 away,
// a tie; x = 1.75 is farther. x = 2.5 lies two cells away, x = 3.25 three.
INSTANTIATE_TEST_SUITE_P(
    Candidates, HeadNearestTest,
    ::testing::Values(NearestCase{"NearestMissesFartherTouches", -1.0f, 0.01f, 1.75f, 2.0f, false},
                      NearestCase{"NearestTouches", -1.0f, 1.0f, 1.75f, 0.01f, true},
                      NearestCase{"TieGoesToFirstReturnedWhichMisses", -1.0f, 0.01f, 1.5f, 1.0f, false},
                      NearestCase{"TieGoesToFirstReturnedWhichTouches", -1.0f, 1.0f, 1.5f, 0.01f, true},
                      NearestCase{"TwoCellsAwayIsSeen", 2.5f, 2.5f, 2.75f, 0.01f, true},
                      NearestCase{"ThreeCellsAwayIsNot", 3.25f, 5.0f, 3.5f, 5.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadContactTest, PartInTheHeadsOwnCellIsNeverFound) {
    SnakeWorld::Age(*victim, 10.0f);
    Stray(0.75f, 0.5f);  // touching, but in cell 45 with the head
    w.Step(3);
    EXPECT_TRUE(deathTimes.empty());
}

struct CarryCase {
    const char* name;
    bool otherCandidateNextStep;
    bool dies;
};

class HeadCarryOverTest : public HeadContactTest, public ::testing::WithParamInterface<CarryCase> {};

TEST_P(HeadCarryOverTest, EarlierNearestInTheOwnCellStillKills) {
    SnakeWorld::Age(*victim, 10.0f);
    GridElement* part = Stray(-1.0f, 0.01f);  // nearest, not touching
    w.Step();
    ASSERT_TRUE(deathTimes.empty());
    ASSERT_EQ(victimHead->nearestElement.get(), part);
    // Into the head's own cell, now touching: the query no longer returns it.
    w.MovePart(*part, {0.5f, 0, kHead.z});
    part->sphereRadius = 0.5f;
    if (GetParam().otherCandidateNextStep) Stray(1.75f, 0.01f);
    w.Step();
    EXPECT_EQ(deathTimes.size(), GetParam().dies ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, HeadCarryOverTest,
                         ::testing::Values(CarryCase{"NoCandidate", false, true},
                                           CarryCase{"AnotherCandidateTakesOver", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadContactTest, DestroyedNearestCountsAsNone) {
    SnakeWorld::Age(*victim, 10.0f);
    Ref<GridElement> part = Stray(-1.0f, 0.01f);
    w.Step();
    ASSERT_TRUE(part);
    ASSERT_EQ(victimHead->nearestElement.get(), part.get());
    w.engine.Destroy(part->gameObject());
    w.Step(2);
    ASSERT_TRUE(victimHead);
    EXPECT_FALSE(victimHead->nearestElement);
    EXPECT_TRUE(deathTimes.empty());
}

struct WallCase {
    float age;
};

class WallTest : public HeadContactTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WallTest, KillsAnySnakeAtAnyAgeCreditedToNobody) {
    SnakeWorld::Age(*victim, GetParam().age);
    victim->player = false;
    enemy->player = true;  // a wall death is credited to nobody, so no effects
    GameObject* wall = w.engine.CreateGameObject("Wall");
    wall->transform().SetPosition({kHead.x + 0.8f, 0, kHead.z});
    wall->AddComponent<Wall>();
    Collider* c = wall->AddComponent<Collider>();
    c->isTrigger = true;
    c->sphere = false;
    c->size = {1, 2, 10};
    w.Step();
    EXPECT_EQ(deathTimes.size(), 1u);
    EXPECT_TRUE(w.haptics.played.empty());
}

INSTANTIATE_TEST_SUITE_P(Ages, WallTest, ::testing::Values(WallCase{0.0f}, WallCase{10.0f}));

TEST_F(HeadContactTest, WallIgnoresWhatIsNotASnake) {
    GameObject* wall = w.engine.CreateGameObject("Wall");
    Wall* wallComponent = wall->AddComponent<Wall>();
    GameObject* rock = w.engine.CreateGameObject("Rock");
    Collider* rockCollider = rock->AddComponent<Collider>();
    wallComponent->OnTriggerEnter(*rockCollider);
    EXPECT_TRUE(deathTimes.empty());
    // Any collider of a snake counts, not only the head's.
    Collider* tailCollider = victim->tail->gameObject()->AddComponent<Collider>();
    wallComponent->OnTriggerEnter(*tailCollider);
    EXPECT_EQ(deathTimes.size(), 1u);
}

}  // namespace
}  // namespace coil
