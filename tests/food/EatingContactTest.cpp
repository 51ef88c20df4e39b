/*
 * Checks when a snake's head touching a food item counts as eating: the score rises, then the
 * item's eaten handlers run. The first test lets the physics step find the contact. The others put
 * the item far from the snake and call OnTriggerEnter themselves, so that the collider under test
 * is the only one that touches it. A fresh snake scores 100, a Pellet adds 1 and a Crumb 2.
 */
#include <gtest/gtest.h>

#include "support/SnakeWorld.h"

namespace coil {
namespace {

using test::SnakeWorld;

TEST(EatingContact, HeadEatsOncePerContactThatBegins) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    // The snake must stand still, or it would move off the item and the contact could end by
    // itself.
    s->speed = 0.0f;
    s->targetPoint = {0, 0, 50};
    Food* item = w.SpawnFood("Pellet", {0, 0, 0.4f});  // no subscribers: eaten, and stays
    w.Step();
    EXPECT_EQ(s->score, 101);
    w.Step(5);  // still touching: no new contact
    EXPECT_EQ(s->score, 101);
    EXPECT_EQ(item->transform()->position(), Vec3(0, 0, 0.4f));
    // Apart, then together again: a second contact.
    item->transform()->SetPosition({0, 0, 5});
    w.Step();
    item->transform()->SetPosition({0, 0, 0.4f});
    w.Step();
    EXPECT_EQ(s->score, 102);
}

// The score is raised before the first handler runs, so both read 102 and neither depends on the
// other. They run in the order they subscribed.
TEST(EatingContact, HandlersSeeTheRaisedScoreInSubscriptionOrder) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    Food* item = w.SpawnFood("Crumb", {30, 0, 30});
    std::vector<std::pair<int, int32_t>> seen;
    item->eaten.Subscribe([&](Food& f) {
        EXPECT_EQ(&f, item);
        seen.emplace_back(1, s->score);
    });
    item->eaten.Subscribe([&](Food&) { seen.emplace_back(2, s->score); });
    item->OnTriggerEnter(*s->head->gameObject()->GetComponent<Collider>());
    EXPECT_EQ(seen, (std::vector<std::pair<int, int32_t>>{{1, 102}, {2, 102}}));
}

TEST(EatingContact, ADeadSnakeEatsNothingBeforeItsDestruction) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    Food* item = w.SpawnFood("Crumb", {30, 0, 30});
    int raised = 0;
    item->eaten.Subscribe([&](Food&) { ++raised; });
    s->Die(nullptr);
    // Taken after Die, so the check is about the contact alone and not about what dying does to
    // the score.
    const int32_t scoreAtDeath = s->score;
    item->OnTriggerEnter(*s->head->gameObject()->GetComponent<Collider>());
    EXPECT_EQ(s->score, scoreAtDeath);
    EXPECT_EQ(raised, 0);
}

// The collider needn't be on the head object itself. One on a child of the head must find its way
// up to the snake.
TEST(EatingContact, ColliderBelowTheHeadCounts) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    Food* item = w.SpawnFood("Pellet", {30, 0, 30});
    Transform* jaw = s->head->GetChild(0);
    item->OnTriggerEnter(*jaw->gameObject()->AddComponent<Collider>());
    EXPECT_EQ(s->score, 101);
}

struct NotAHeadCase {
    const char* name;
    int which;  // 0 a body segment, 1 the snake's root, 2 a wall, 3 another food item
};

class EatingNotAHeadTest : public ::testing::TestWithParam<NotAHeadCase> {};

// A body segment, the snake's root, a wall and another item must all leave score and handlers
// untouched. The segment and root matter most: they belong to a snake, yet only its head may eat.
TEST_P(EatingNotAHeadTest, LeavesTheItemAloneAndRaisesNothing) {
    SnakeWorld w;
    Snake* s = w.SpawnSnake();
    Food* item = w.SpawnFood("Pellet", {30, 0, 30});
    int raised = 0;
    item->eaten.Subscribe([&](Food&) { ++raised; });
    GameObject* toucher = nullptr;
    switch (GetParam().which) {
        case 0:
            toucher = s->bodyParts[2]->gameObject();
            break;
        case 1:
            toucher = s->gameObject();
            break;
        case 2:
            toucher = w.engine.CreateGameObject("Wall");
            toucher->AddComponent<Wall>();
            break;
        default:
            toucher = w.SpawnFood("Crumb", {30, 0, 30})->gameObject();
            break;
    }
    Collider* c = toucher->GetComponent<Collider>();
    // Some of these objects may come without a collider, and the contact needs one to pass in.
    if (c == nullptr) c = toucher->AddComponent<Collider>();
    item->OnTriggerEnter(*c);
    // 100 is the starting score, so nothing was added.
    EXPECT_EQ(s->score, 100);
    EXPECT_EQ(raised, 0);
}

INSTANTIATE_TEST_SUITE_P(Touchers, EatingNotAHeadTest,
                         ::testing::Values(NotAHeadCase{"Segment", 0}, NotAHeadCase{"SnakeRoot", 1},
                                           NotAHeadCase{"Wall", 2}, NotAHeadCase{"OtherFood", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace coil
