/*
 * Checks trigger contacts by placing colliders, advancing the engine one fixed step and comparing
 * the lines the listeners wrote with an expected list. Other tests ask the overlap functions
 * directly and hold them against hand-computed shapes, sampled distances and a brute-force pass
 * over pairs. Where lines are compared in order, the sequence in which a test creates its objects
 * is part of the expectation, since the older collider's object hears first. A contact is reported
 * when it begins, so a second report needs the pair to separate or one side to be switched off in
 * between.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "Fixture.h"
#include "platform/core/Random.h"

namespace coil::test {
namespace {

using PhysicsTest = EngineFixture;

// The four combinations of trigger and body. The remaining fields keep their defaults, a sphere of
// radius 0.5, so two of these touch when their centres are at most 1 apart.
constexpr ColliderSetup kTrigger{.trigger = true, .body = false};
constexpr ColliderSetup kSolid{.trigger = false, .body = false};
constexpr ColliderSetup kTriggerBody{.trigger = true, .body = true};
constexpr ColliderSetup kSolidBody{.trigger = false, .body = true};

TEST_F(PhysicsTest, EnterReachesBothObjectsOnceAndAgainAfterReentering) {
    GameObject* food = Trigger("food", {0, 0, 0});
    GameObject* head = Body("head", {5, 0, 0});
    auto* second = head->AddComponent<Listener>();  // every component hears it
    second->log = &heard;
    second->tag = "#2";
    Step();
    EXPECT_TRUE(TakeHeard().empty());

    // 0.6 apart is less than the summed radii of 1, so this step begins the contact.
    head->transform().SetPosition({0.6f, 0, 0});
    Step();
    // The older collider's object hears first, then every component of the other.
    EXPECT_EQ(TakeHeard(), (Lines{"food hears head", "head hears food", "head#2 hears food"}));

    head->transform().SetPosition({0.3f, 0, 0});  // still overlapping
    Step();
    Step();
    EXPECT_TRUE(TakeHeard().empty());
    // Silence alone could also mean the contact was lost; the count shows that it is still held.
    EXPECT_EQ(engine.physics().contactCount(), 1u);

    head->transform().SetPosition({3, 0, 0});
    Step();
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_EQ(engine.physics().contactCount(), 0u);

    // Coming back from the other side, 0.9 away and so within reach, must count as a new entry.
    head->transform().SetPosition({-0.9f, 0, 0});
    Step();
    EXPECT_EQ(TakeHeard(), (Lines{"food hears head", "head hears food", "head#2 hears food"}));

    // Switching a collider off and on again makes a fresh contact.
    food->SetActive(false);
    Step();
    food->SetActive(true);
    Step();
    EXPECT_EQ(TakeHeard(), (Lines{"food hears head", "head hears food", "head#2 hears food"}));
}

// Which pairs are tested at all: at least one body and at least one trigger, never two
// colliders of one body.
struct PairCase {
    const char* name;
    ColliderSetup a, b;
    bool bUnderA;  // b is a child object of a
    bool expectEnter;
};

// Joins the engine fixture with a table row, so each row runs as its own test on a fresh engine.
class PairRulesTest : public EngineFixture, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairRulesTest, OnlyPairsWithABodyAndATriggerAreTested) {
    const PairCase& c = GetParam();
    GameObject* a = Place("a", {0, 0, 0}, c.a);
    // 0.2 apart is well inside the reach of 1, so the shapes overlap in each row and only the
    // pairing rules can decide the result.
    Place("b", {0.2f, 0, 0}, c.b, c.bUnderA ? &a->transform() : nullptr);
    Step();
    const Lines expected = c.expectEnter ? Lines{"a hears b", "b hears a"} : Lines{};
    EXPECT_EQ(TakeHeard(), expected);
    if (!c.a.body && !c.b.body) {
        // Static pairs are never even considered.
        EXPECT_EQ(engine.physics().lastStep().narrowTests, 0u);
    }
}

// The child rows show what counts as one body. A trigger without its own body under a solid body
// belongs to that body, so the two do not meet; give the child a body of its own and they do.
INSTANTIATE_TEST_SUITE_P(
    Pairs, PairRulesTest,
    ::testing::Values(PairCase{"TwoStaticTriggers", kTrigger, kTrigger, false, false},
                      PairCase{"StaticTriggerAndSolidStatic", kTrigger, kSolid, false, false},
                      PairCase{"StaticTriggerAndSolidBody", kTrigger, kSolidBody, false, true},
                      PairCase{"SolidStaticAndTriggerBody", kSolid, kTriggerBody, false, true},
                      PairCase{"TwoSolidBodies", kSolidBody, kSolidBody, false, false},
                      PairCase{"TwoTriggerBodies", kTriggerBody, kTriggerBody, false, true},
                      PairCase{"BodyOnParentCountsForChild", kSolidBody, kTrigger, true, false},
                      PairCase{"ChildWithOwnBody", kSolidBody, kTriggerBody, true, true},
                      PairCase{"StaticChildOfStatic", kTrigger, kTrigger, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, BodyOnAnAncestorMakesAColliderMove) {
    GameObject* snake = engine.CreateGameObject("snake");
    snake->AddComponent<Rigidbody>();
    // The head has no body itself and is solid; the contact arises only because the body is looked
    // up through its parents. It is also created before the food, so it hears first.
    Place("head", {0, 0, 0}, kSolid, &snake->transform());
    Place("food", {0.5f, 0, 0}, kTrigger);
    Step();
    EXPECT_EQ(TakeHeard(), (Lines{"head hears food", "food hears head"}));
}

// Colliders that stood still for a while are not read again until something changes: every way
// a still trigger can come to touch a solid must still begin the contact.
TEST_F(PhysicsTest, StillCollidersWakeOnEveryKindOfChange) {
    // The objects a case may touch. The arrange and change functions are plain function pointers
    // whose lambdas capture nothing, so whatever they need has to be reachable from here.
    struct Scene {
        GameObject* food;    // trigger, radius 0.4, under `parent`
        GameObject* parent;  // at the origin unless a case moves it
        GameObject* other;   // an empty object at the origin
        GameObject* solid;   // radius 0.5 at the origin, under `owner`
        GameObject* owner;   // carries the body unless a case takes it away
    };
    struct Case {
        const char* what;
        Vec3 foodAt;  // local to its parent
        // False leaves both colliders without a body, so they may overlap from the start and still
        // not be in contact until the change adds one.
        bool solidHasBody;
        void (*arrange)(Scene&);
        void (*change)(Scene&);
    };
    // Food of radius 0.4 and a solid of radius 0.5 touch within 0.9, and each row starts beyond
    // that or without a body. Scaling the food by 6 gives a radius of 2.4 and a reach of 2.9, past
    // the distance of 2.5; setting its radius to 3 gives a reach of 3.5.
    const Case cases[] = {
        {"its parent moves",
         {0, 0, 0},
         true,
         [](Scene& s) {
             s.parent->transform().SetPosition({5, 0, 0});
         },
         [](Scene& s) {
             // The food's own local position stays the same; only its parent moves, from 5 to 0.5
             // away, which is inside the reach of 0.9.
             s.parent->transform().SetPosition({0.5f, 0, 0});
         }},
        {"its parent turns",
         {0, 0, 5},
         true,
         [](Scene& s) {
             s.owner->transform().SetPosition({5, 0, 0});
         },
         [](Scene& s) {
             // A quarter turn about y carries the food from (0, 0, 5) to (5, 0, 0), where the
             // arrange step put the solid.
             s.parent->transform().SetEulerAngles({0, 90, 0});
         }},
        {"it grows",
         {0, 0, 2.5f},
         true,
         [](Scene&) {},
         [](Scene& s) { s.food->transform().SetLocalScale(Vec3(6.0f)); }},
        {"its radius grows",
         {0, 0, 2.5f},
         true,
         [](Scene&) {},
         [](Scene& s) { s.food->GetComponent<Collider>()->radius = 3.0f; }},
        {"its centre shifts",
         {0, 0, 3},
         true,
         [](Scene&) {},
         [](Scene& s) {
             // The object stays at z = 3 while the shape's centre lands on 3 - 3 = 0, right on the
             // solid.
             s.food->GetComponent<Collider>()->center = {0, 0, -3};
         }},
        {"it changes parent",
         {0, 0, 0},
         true,
         [](Scene& s) {
             // Keeps the food 5 away at first. The change then hangs it under the object at the
             // origin with its local position of zero, which puts it on the solid.
             s.parent->transform().SetPosition({5, 0, 0});
         },
         [](Scene& s) { s.food->transform().SetParent(&s.other->transform(), false); }},
        {"the solid's parent gets a body",
         {0, 0, 0},
         false,
         [](Scene&) {},
         [](Scene& s) { s.owner->AddComponent<Rigidbody>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts with an empty engine and an empty list, so no contact or line from the
        // row before can reach its result.
        engine.DestroyAllNow();
        heard.clear();
        Scene s{};
        s.parent = engine.CreateGameObject("parent");
        s.other = engine.CreateGameObject("other");
        s.owner = engine.CreateGameObject("owner");
        if (c.solidHasBody) s.owner->AddComponent<Rigidbody>();
        s.solid = Place("solid", {0, 0, 0}, kSolid, &s.owner->transform());
        s.food = Place("food", {0, 0, 0}, {.trigger = true, .body = false, .radius = 0.4f},
                       &s.parent->transform());
        // Applied after Place, which set the food at the origin on top of the solid. No step has
        // run yet, so that passing overlap is not reported.
        s.food->transform().SetLocalPosition(c.foodAt);
        c.arrange(s);
        // Several steps without movement bring the colliders to rest, so the change has to wake
        // them; changing at once would not exercise that.
        for (int i = 0; i < 5; ++i) Step();
        ASSERT_EQ(TakeHeard(), Lines{}) << "a contact before the change";
        c.change(s);
        Step();
        // The solid is placed before the food, so it hears first in each row.
        EXPECT_EQ(TakeHeard(), (Lines{"solid hears food", "food hears solid"}));
    }
}

TEST_F(PhysicsTest, PairsArriveInCreationOrderOfTheColliders) {
    // Copies of a template: each copy is a new collider with its own creation order.
    GameObject* proto = engine.CreatePrototypeObject("Food");
    proto->AddComponent<Collider>()->isTrigger = true;
    // The copies write to the same list as the template's listener, which is why their lines
    // appear in the result below.
    proto->AddComponent<Listener>()->log = &heard;
    const Template& food = engine.AddTemplate("Food", proto);

    // Spread over cells in an order unrelated to their creation; f0 registers last (switched
    // off and on) and takes a slot freed by another collider.
    const float xs[] = {40.0f, -30.0f, 0.0f, 12.0f};
    std::vector<GameObject*> made;
    for (int i = 0; i < 4; ++i) {
        GameObject* f = engine.Instantiate(food, {xs[i], 0, 0}, IdentityQuat());
        f->name = "f" + std::to_string(i);
        made.push_back(f);
    }
    made[0]->SetActive(false);
    GameObject* spare = Trigger("spare", {-70, 0, 0});
    spare->SetActive(false);
    made[0]->SetActive(true);
    // Far from the spread-out copies, so the first step finds no contact and the later move makes
    // four new ones at once.
    Body("body", {500, 0, 0});
    Step();
    EXPECT_TRUE(TakeHeard().empty());

    for (GameObject* f : made) f->transform().SetPosition({500.2f, 0, 0});
    Step();
    // f0 comes first although it registered last, so the order follows creation, not registration
    // or the slot taken. Each copy hears before the body because the body was created after them.
    EXPECT_EQ(TakeHeard(), (Lines{"f0 hears body", "body hears f0", "f1 hears body", "body hears f1",
                                  "f2 hears body", "body hears f2", "f3 hears body", "body hears f3"}));
}

TEST_F(PhysicsTest, HandlersMayDestroyDisableMoveAndCreateMidDelivery) {
    // Each case: a food eaten by the first of two heads that reach it in one step.
    {
        // The heads lie 0.3 to either side of the food and so overlap each other too, but both are
        // solid, so the only pairs are those with the food.
        GameObject* food = Trigger("food", {0, 0, 0});
        Body("h1", {0.3f, 0, 0});
        Body("h2", {-0.3f, 0, 0});
        food->GetComponent<Listener>()->react = [this](Listener& self, Collider&) {
            engine.Destroy(self.gameObject());
        };
        Step();
        // Once destroyed, the food is skipped for the second head.
        EXPECT_EQ(TakeHeard(), (Lines{"food hears h1", "h1 hears food"}));
        // The two heads remain; the food was removed by the end of the step.
        EXPECT_EQ(engine.objectCount(), 2u);
        engine.DestroyAllNow();
    }
    {
        GameObject* food = Trigger("food", {0, 0, 0});
        GameObject* h1 = Body("h1", {0.3f, 0, 0});
        Body("h2", {-0.3f, 0, 0});
        // The food hears both heads, so the reaction has to pick out h1.
        food->GetComponent<Listener>()->react = [h1](Listener&, Collider& other) {
            if (other.gameObject() == h1) h1->SetActive(false);
        };
        Step();
        // h1's collider is off before its own turn: it hears nothing; h2 still meets the food.
        EXPECT_EQ(TakeHeard(), (Lines{"food hears h1", "food hears h2", "h2 hears food"}));
        engine.DestroyAllNow();
    }
    {
        Trigger("food", {0, 0, 0});
        GameObject* h1 = Body("h1", {0.3f, 0, 0});
        Body("h2", {-0.3f, 0, 0});
        // Moving away during delivery does not withdraw contacts already found in this step: the
        // lines after it are the same as if h1 had stayed.
        h1->GetComponent<Listener>()->react = [this](Listener& self, Collider&) {
            self.transform()->SetPosition({50, 0, 0});
            Trigger("spawned", {50, 0, 0});  // joins from the next step on
        };
        Step();
        EXPECT_EQ(TakeHeard(), (Lines{"food hears h1", "h1 hears food", "food hears h2", "h2 hears food"}));
        // h1 now sits on the spawned trigger and is the older of the two, so it hears first. Its
        // reaction runs again here and spawns another trigger, which no step visits before
        // everything is destroyed.
        Step();
        EXPECT_EQ(TakeHeard(), (Lines{"h1 hears spawned", "spawned hears h1"}));
        engine.DestroyAllNow();
    }
    {
        // Everything gone at once, mid-delivery: the rest of the step is skipped.
        Trigger("food", {0, 0, 0});
        GameObject* h1 = Body("h1", {0.3f, 0, 0});
        Body("h2", {-0.3f, 0, 0});
        // h1 logs its line before this reaction runs, so that line is the last; the pair of food
        // and h2 is never delivered.
        h1->GetComponent<Listener>()->react = [this](Listener&, Collider&) { engine.DestroyAllNow(); };
        Step();
        EXPECT_EQ(TakeHeard(), (Lines{"food hears h1", "h1 hears food"}));
        EXPECT_EQ(engine.objectCount(), 0u);
        EXPECT_EQ(engine.physics().colliderCount(), 0u);
    }
}

// ------------------------------------------------------------------------- overlap table

struct ShapeSpec {
    // The order of the fields matters: the helpers below fill this struct by position.
    bool sphere;
    Vec3 position;
    Vec3 euler{0.0f};
    Vec3 scale{1.0f};
    float radius = 0.5f;
    Vec3 size{1.0f};
    Vec3 center{0.0f};
};
ShapeSpec Sphere(Vec3 p, float r, Vec3 scale = Vec3(1.0f)) {
    // Stops at the radius, leaving size and centre at their defaults.
    return {true, p, Vec3(0.0f), scale, r};
}
ShapeSpec Box(Vec3 p, Vec3 size, Vec3 euler = Vec3(0.0f)) {
    // The 0.5 is a radius a box has no use for; it is given only to reach the size field that
    // follows it.
    return {false, p, euler, Vec3(1.0f), 0.5f, size};
}

struct OverlapCase {
    const char* name;
    ShapeSpec a, b;
    bool overlap;
};

class OverlapTableTest : public EngineFixture, public ::testing::WithParamInterface<OverlapCase> {
  protected:
    // Makes a solid collider without a body, so nothing is reported by a step until the test adds
    // a body and a trigger itself.
    Collider* Make(const ShapeSpec& s) {
        GameObject* g = engine.CreateGameObject("shape");
        g->transform().SetPosition(s.position);
        g->transform().SetEulerAngles(s.euler);
        g->transform().SetLocalScale(s.scale);
        auto* c = g->AddComponent<Collider>();
        c->sphere = s.sphere;
        c->radius = s.radius;
        c->size = s.size;
        c->center = s.center;
        return c;
    }
};

TEST_P(OverlapTableTest, ExactTestOfWorldShapes) {
    const OverlapCase& c = GetParam();
    Collider* a = Make(c.a);
    Collider* b = Make(c.b);
    // Asked in both directions, since sphere against box and box against sphere must agree.
    EXPECT_EQ(a->Overlaps(*b), c.overlap);
    EXPECT_EQ(b->Overlaps(*a), c.overlap);
    // The world reports the same, once, when one side moves as a body.
    b->gameObject()->AddComponent<Rigidbody>();
    // With the body on b and the trigger on a, the pair meets the rules for being tested; without
    // both, even overlapping shapes would stay silent.
    a->isTrigger = true;
    // Only a listens, so one contact gives exactly one line and a contact reported twice would
    // show.
    a->gameObject()->AddComponent<Listener>()->log = &heard;
    Step();
    EXPECT_EQ(heard.size(), c.overlap ? 1u : 0u);
}

// Touching counts as overlapping. Some distances behind the rows: the diagonal spheres are 0.6 *
// sqrt(3) = 1.04 apart, just over 1; scale (1, 3, 1) makes a radius of 1.5, reaching 2.0 with the
// other sphere; scale -2 counts as 2. A sphere at 1.4 on each axis is 0.4 * sqrt(3) = 0.69 from
// the corner, more than 0.5. For the crossed bars each edge reaches 0.5 * sqrt(2) = 0.707, so
// together 1.414: a height of 1.5 is apart, 1.35 overlaps.
INSTANTIATE_TEST_SUITE_P(
    Shapes, OverlapTableTest,
    ::testing::Values(
        OverlapCase{"SpheresApart", Sphere({0, 0, 0}, 0.5f), Sphere({1.01f, 0, 0}, 0.5f), false},
        OverlapCase{"SpheresTouching", Sphere({0, 0, 0}, 0.5f), Sphere({1, 0, 0}, 0.5f), true},
        OverlapCase{"SpheresDiagonal", Sphere({0, 0, 0}, 0.5f), Sphere({0.6f, 0.6f, 0.6f}, 0.5f), false},
        OverlapCase{"SphereRadiusTakesLargestScale", Sphere({0, 0, 0}, 0.5f, {1, 3, 1}),
                    Sphere({1.9f, 0, 0}, 0.5f), true},
        OverlapCase{"SphereNegativeScale", Sphere({0, 0, 0}, 0.5f, {-2, 1, 1}), Sphere({1.4f, 0, 0}, 0.5f),
                    true},
        OverlapCase{"SphereNearBoxFace", Sphere({1.4f, 0, 0}, 0.5f), Box({0, 0, 0}, Vec3(2)), true},
        OverlapCase{"SphereOffBoxFace", Sphere({1.6f, 0, 0}, 0.5f), Box({0, 0, 0}, Vec3(2)), false},
        OverlapCase{"SphereNearBoxEdge", Sphere({1.3f, 1.3f, 0}, 0.5f), Box({0, 0, 0}, Vec3(2)), true},
        // Inside the box's bounds but off its rounded-away corner.
        OverlapCase{"SphereOffBoxCorner", Sphere({1.4f, 1.4f, 1.4f}, 0.5f), Box({0, 0, 0}, Vec3(2)), false},
        OverlapCase{"SphereInsideBox", Sphere({0.2f, 0, 0}, 0.1f), Box({0, 0, 0}, Vec3(2)), true},
        OverlapCase{"SphereReachesTurnedBoxCorner", Sphere({1.8f, 0, 0}, 0.5f),
                    Box({0, 0, 0}, Vec3(2), {0, 45, 0}), true},
        OverlapCase{"SphereMissesTurnedBoxFace", Sphere({1.1f, 0, 1.1f}, 0.3f),
                    Box({0, 0, 0}, Vec3(2), {0, 45, 0}), false},
        OverlapCase{"BoxesApart", Box({0, 0, 0}, Vec3(1)), Box({1.1f, 0, 0}, Vec3(1)), false},
        OverlapCase{"BoxesTouching", Box({0, 0, 0}, Vec3(1)), Box({1, 0, 0}, Vec3(1)), true},
        OverlapCase{"LongThinBoxes", Box({0, 0, 0}, {10, 0.2f, 0.2f}), Box({4.9f, 0, 0}, {0.2f, 0.2f, 10}),
                    true},
        // Bounds overlap, shapes do not: only the turned box's own face separates them.
        OverlapCase{"TurnedBoxBeyondCorner", Box({0, 0, 0}, Vec3(2), {0, 45, 0}),
                    Box({1.3f, 0, 1.3f}, Vec3(1)), false},
        OverlapCase{"TurnedBoxReachesCorner", Box({0, 0, 0}, Vec3(2), {0, 45, 0}),
                    Box({1.0f, 0, 1.0f}, Vec3(1)), true},
        // Bars crossing edge over edge: only the axis across both edges separates them.
        OverlapCase{"CrossedEdgesApart", Box({0, 0, 0}, {4, 1, 1}, {45, 0, 0}),
                    Box({0, 1.5f, 0}, {1, 1, 4}, {0, 0, 45}), false},
        OverlapCase{"CrossedEdgesOverlap", Box({0, 0, 0}, {4, 1, 1}, {45, 0, 0}),
                    Box({0, 1.35f, 0}, {1, 1, 4}, {0, 0, 45}), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Against an independent measure: the distance from a grid of points filling box A to box B.
// A point inside B proves an overlap; a gap wider than the grid's spacing proves a separation.
TEST(BoxOverlapTest, AgreesWithSampledDistances) {
    // A fixed seed makes the 300 pairs the same on each run, so a reported case number can be
    // found again.
    Random rng(11);
    // Splits the offset along the box's own axes and adds up only what sticks out past each half
    // size. With half sizes of 1, a point at (1.3, 1.4, 0) sticks out 0.3 and 0.4, so it is 0.5
    // away. A point inside gives exactly 0.
    auto distanceToBox = [](const ColliderShape& b, const Vec3& p) {
        const Vec3 d = p - b.center;
        float s = 0;
        for (size_t i = 0; i < 3; ++i) {
            const float out = std::fabs(glm::dot(d, b.axes[i])) - b.half[static_cast<int>(i)];
            if (out > 0) s += out * out;
        }
        return std::sqrt(s);
    };
    // Braces evaluate their elements from left to right, so the draws keep a fixed order; as
    // arguments of an ordinary call their order would be up to the compiler.
    auto randomBox = [&](float spread) {
        const Vec3 size{rng.Range(0.2f, 3.0f), rng.Range(0.2f, 3.0f), rng.Range(0.2f, 3.0f)};
        const Vec3 euler{rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f)};
        const Vec3 at{rng.Range(-spread, spread), rng.Range(-spread, spread), rng.Range(-spread, spread)};
        return ColliderShape::Box(at, FromEuler(euler), size);
    };
    int proven = 0, provenApart = 0;
    constexpr int kSteps = 12;
    for (int n = 0; n < 300; ++n) {
        const ColliderShape a = randomBox(0.0f), b = randomBox(2.5f);
        float nearest = kMaxFloat;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; j <= kSteps; ++j)
                for (int k = 0; k <= kSteps; ++k) {
                    // Maps indices 0 to 12 onto -1 to 1, so 0 is one face, 6 the middle and 12 the
                    // opposite face; the samples include the faces, edges and corners of A.
                    const Vec3 f = Vec3(i, j, k) * (2.0f / kSteps) - 1.0f;
                    const Vec3 p = a.center + a.axes[0] * (f.x * a.half.x) + a.axes[1] * (f.y * a.half.y) +
                                   a.axes[2] * (f.z * a.half.z);
                    nearest = std::min(nearest, distanceToBox(b, p));
                }
        // Half the diagonal of one grid cell: cells are 2 * half / 12 along each axis. No point of
        // A is farther than this from its nearest sample, so a larger measured gap cannot hide an
        // overlap.
        const float spacing = glm::length(a.half) / kSteps;
        if (nearest == 0.0f) {
            ++proven;
            EXPECT_TRUE(BoxesOverlap(a, b)) << "case " << n;
            EXPECT_TRUE(BoxesOverlap(b, a)) << "case " << n;
        } else if (nearest > spacing + 1e-4f) {
            // The small margin absorbs rounding. Pairs with a gap between zero and this limit
            // prove nothing either way and are left out.
            ++provenApart;
            EXPECT_FALSE(BoxesOverlap(a, b)) << "case " << n << " gap " << nearest;
            EXPECT_FALSE(BoxesOverlap(b, a)) << "case " << n << " gap " << nearest;
        }
    }
    // Both outcomes must come up often enough, or the loop could pass having checked almost
    // nothing.
    EXPECT_GT(proven, 30);
    EXPECT_GT(provenApart, 30);
}

TEST_F(PhysicsTest, ShapesFollowCenterScaleAndParents) {
    GameObject* parent = engine.CreateGameObject("parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalScale(Vec3(2));
    GameObject* child = engine.CreateGameObject("child", &parent->transform());
    child->transform().SetLocalPosition({1, 0, 0});
    auto* box = child->AddComponent<Collider>();
    box->sphere = false;
    box->size = {1, 2, 3};
    box->center = {0, 0, 1};
    // The parent's scale of 2 acts on everything below it: x is 10 + 2 * 1 = 12, the centre offset
    // of 1 becomes z = 2, and the size (1, 2, 3) becomes (2, 4, 6).
    const Bounds b = box->bounds();
    EXPECT_NEAR(b.center().x, 12.0f, 1e-5f);
    EXPECT_NEAR(b.center().z, 2.0f, 1e-5f);
    EXPECT_NEAR(b.size().x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.size().y, 4.0f, 1e-5f);
    EXPECT_NEAR(b.size().z, 6.0f, 1e-5f);

    parent->transform().SetEulerAngles({0, 90, 0});  // turns +z toward +x
    const Bounds turned = box->bounds();
    EXPECT_NEAR(turned.center().x, 12.0f, 1e-4f);  // centre (0,0,1)*2 turned onto +x, child at -z
    EXPECT_NEAR(turned.center().z, -2.0f, 1e-4f);
    // After a quarter turn the box's long z side lies along x, so the extents 2 and 6 change
    // places.
    EXPECT_NEAR(turned.size().x, 6.0f, 1e-4f);
    EXPECT_NEAR(turned.size().z, 2.0f, 1e-4f);
}

// The broad phase must find exactly what testing every pair would find, walls and borders
// of cells included.
TEST_F(PhysicsTest, BroadPhaseFindsWhatTestingEveryPairFinds) {
    Random rng(7);
    std::vector<GameObject*> all;
    for (int i = 0; i < 400; ++i) {
        ColliderSetup s;
        // Of the 400 colliders 80 have a body, 40 of them solid and 40 triggers; the other 320 are
        // triggers without a body. That mixes pairs that count with pairs that must be ignored.
        s.body = i % 5 == 0;
        s.trigger = !s.body || i % 10 == 0;
        s.sphere = i % 3 != 0;
        s.radius = rng.Range(0.1f, 1.0f);
        s.size = {rng.Range(0.1f, 2.0f), rng.Range(0.1f, 2.0f), rng.Range(0.1f, 2.0f)};
        GameObject* g =
            Place("c" + std::to_string(i), {rng.Range(-15.0f, 15.0f), 0, rng.Range(-15.0f, 15.0f)}, s);
        g->transform().SetEulerAngles({0, rng.Range(0.0f, 360.0f), 0});
        all.push_back(g);
    }
    // Walls much larger than the cells.
    Place("wallA", {0, 0, 15}, {.trigger = true, .sphere = false, .size = {40, 2, 1}});
    Place("wallB", {15, 0, 0}, {.trigger = true, .sphere = false, .size = {1, 2, 40}});
    // Matches names that begin with "wall". The walls have to join the list so that the
    // brute-force pass considers them as well.
    for (GameObject* g : engine.roots())
        if (g->name.rfind("wall", 0) == 0) all.push_back(g);

    // Applies the pair rules by hand to each pair. The rule about two colliders of one body is not
    // needed, since no object here is a child of another. Sorting the two names makes a pair
    // independent of its order.
    auto expected = [&] {
        std::set<std::pair<std::string, std::string>> pairs;
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                auto* a = all[i]->GetComponent<Collider>();
                auto* b = all[j]->GetComponent<Collider>();
                const bool bodies = a->attachedRigidbody() != nullptr || b->attachedRigidbody() != nullptr;
                if (!bodies || !(a->isTrigger || b->isTrigger) || !a->Overlaps(*b)) continue;
                pairs.insert(std::minmax(all[i]->name, all[j]->name));
            }
        return pairs;
    };
    auto reported = [&] {
        std::set<std::pair<std::string, std::string>> pairs;
        // One contact writes two lines, one from each side; with the names sorted they fall
        // together into one entry.
        for (const std::string& line : TakeHeard()) {
            const size_t cut = line.find(" hears ");
            // Here 7 is the length of " hears ". The result of minmax refers to the temporary
            // substrings, so it has to be copied into the set within this same expression.
            pairs.insert(std::minmax(line.substr(0, cut), line.substr(cut + 7)));
        }
        return pairs;
    };
    for (int round = 0; round < 4; ++round) {
        // Far apart first, so every contact of the round is a fresh one.
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]->name.rfind("wall", 0) != 0)
                all[i]->transform().SetPosition({1000.0f + 10.0f * static_cast<float>(i), 0, 0});
        // Objects 10 apart cannot touch, so this step ends the contacts of the round before. A
        // pair that stayed in contact would not be reported again and would seem to be missing.
        Step();
        heard.clear();
        // The two walls cross each other near (15, 15) but have no body, so they do not count.
        ASSERT_EQ(engine.physics().contactCount(), 0u);
        for (GameObject* g : all)
            if (g->name.rfind("wall", 0) != 0)
                g->transform().SetPosition({rng.Range(-15.0f, 15.0f), 0, rng.Range(-15.0f, 15.0f)});
        const auto want = expected();
        // Guards against a round in which two nearly empty sets agree.
        EXPECT_GT(want.size(), 20u);
        Step();
        EXPECT_EQ(reported(), want) << "round " << round;
        // The set would hide a contact reported twice; the count would not.
        EXPECT_EQ(engine.physics().contactCount(), want.size());
    }
}

}  // namespace
}  // namespace coil::test
