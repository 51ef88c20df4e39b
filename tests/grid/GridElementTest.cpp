/*
 * These tests cover grid elements outside the grid's own bookkeeping: how they come into being and
 * how their collision shapes behave. The first ones build elements directly, from a copied
 * template and from JSON content, then let a Grid component size the match's grid when its
 * template is instantiated. The ShapeTest cases pose elements through their transforms, compare
 * the world-space boxes and spheres, and ask Touches, often in both directions. They never file an
 * element, since Touches answers without the grid's lists.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "grid/GridFixture.h"
#include "platform/content/ContentLoader.h"
#include "snake/AnyBodyPart.h"

namespace coil {
namespace {

using GridElementTest = GridFixture;

// Compares each axis with a tolerance, because rotated and scaled offsets pick up float rounding
// that an exact Vec3 comparison would reject.
void ExpectNear(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST_F(GridElementTest, AwakeFindsItsTransformAndBodyPart) {
    GameObject* part = engine.CreateGameObject("Segment");
    // The marker goes on before the element, because the element must already hold its pointer
    // when AddComponent returns.
    AnyBodyPart* marker = part->AddComponent<AnyBodyPart>();
    GridElement* e = part->AddComponent<GridElement>();
    EXPECT_EQ(e->transformInstance, &part->transform());
    EXPECT_EQ(e->anyBodyPart, marker);

    GridElement* food = engine.CreateGameObject("Food")->AddComponent<GridElement>();
    EXPECT_EQ(food->anyBodyPart, nullptr);

    // In a template the marker may come after the element; the copy finds its own marker.
    GameObject* proto = engine.CreatePrototypeObject("Tail");
    proto->AddComponent<GridElement>();
    proto->AddComponent<AnyBodyPart>();
    GameObject* tail = engine.Instantiate(engine.AddTemplate("Tail", proto));
    GridElement* te = tail->GetComponent<GridElement>();
    // The copy must point at its own object's transform. A pointer carried over from the prototype
    // would make every copy share one position.
    EXPECT_EQ(te->transformInstance, &tail->transform());
    EXPECT_EQ(te->anyBodyPart, tail->GetComponent<AnyBodyPart>());
}

TEST_F(GridElementTest, GameDataNeedsEveryField) {
    const auto fields = nlohmann::json::parse(R"({"type": "GridElement", "food": true, "useSphere": true,
        "boxCenter": [1, 2, 3], "boxSize": [4, 5, 6], "sphereCenter": [7, 8, 9], "sphereRadius": 0.25,
        "worldPosition": [-1, -2, -3]})");
    ComponentRegistry registry;
    registry.Register<GridElement>();
    // Each call builds its own engine and loader, so a template loaded for one variant of the JSON
    // cannot answer for the next. Only the registry is shared.
    auto load = [&](const nlohmann::json& component) {
        nlohmann::json templates;
        templates["Food"]["components"] = nlohmann::json::array({component});
        Engine e2;
        ContentLoader loader(e2, registry);
        loader.SetTemplateSource(templates, "templates");
        GameObject* g = e2.Instantiate(loader.GetTemplate("Food", "test"));
        return *g->GetComponent<GridElement>();  // a copy outlives its engine
    };
    const GridElement e = load(fields);
    EXPECT_TRUE(e.food);
    EXPECT_TRUE(e.useSphere);
    EXPECT_EQ(e.boxCenter, Vec3(1, 2, 3));
    EXPECT_EQ(e.boxSize, Vec3(4, 5, 6));
    EXPECT_EQ(e.sphereCenter, Vec3(7, 8, 9));
    EXPECT_EQ(e.sphereRadius, 0.25f);
    EXPECT_EQ(e.worldPosition, Vec3(-1, -2, -3));

    for (const char* key :
         {"food", "useSphere", "boxCenter", "boxSize", "sphereCenter", "sphereRadius", "worldPosition"}) {
        // Exactly one key is taken out of a complete component, so the error path has to end in
        // that key, as in templates.Food.components[0].food.
        auto missing = fields;
        missing.erase(key);
        try {
            load(missing);
            // Reached only when load does not throw. It records a failure without leaving the
            // loop, so the remaining keys are still tried.
            ADD_FAILURE() << key << " was not required";
        } catch (const ContentError& err) {
            EXPECT_EQ(err.path(), std::string("templates.Food.components[0].") + key);
        }
    }
    auto negative = fields;
    // Every field is present here, so the value alone must cause the rejection.
    negative["sphereRadius"] = -1;
    EXPECT_THROW(load(negative), ContentError);
}

TEST_F(GridElementTest, GridObjectSetsUpFromItsGround) {
    ComponentRegistry registry;
    registry.Register<Grid>();
    const auto templates = nlohmann::json::parse(R"({
        "Arena": {"components": [{"type": "Grid", "groundTransform": "ground"}],
                  "children": [{"name": "Ground", "id": "ground", "position": [30, 0, -8], "scale": [5, 1, 0.5]}]},
        "Bare": {"components": [{"type": "Grid", "groundTransform": null}]}})");
    ContentLoader loader(engine, registry);
    loader.SetTemplateSource(templates, "templates");
    // Filed in the fixture's 9 x 9 grid before the Arena exists, to show that instantiating a Grid
    // component replaces a grid already in use.
    GridElement& old = Filed({0.5f, 0, 0.5f});

    engine.Instantiate(loader.GetTemplate("Arena", "test"));
    // A ground scale of 1 gives 9 cells: 5 gives 45, while 0.5 gives 4.5, which rounds to the even
    // 4.
    EXPECT_EQ(grid().gridSize(), (CellIndex{45, 4}));  // the ground's position plays no part
    EXPECT_TRUE(Logged("grid: 45 x 4 cells"));
    EXPECT_EQ(grid().FiledCount(), 0u);
    // The element still carries index 0 from the old grid, where the new list has no entry. Move
    // must cope with that and file it: 0.5 falls in cell 0 + 22 along x and 0 + 2 along z.
    grid().Move(old, {0.5f, 0, 0.5f});
    EXPECT_EQ(List(22, 2), std::vector<GridElement*>{&old});

    // The comparison below is against the whole log, so the Arena's line has to go first.
    logLines.clear();
    engine.Instantiate(loader.GetTemplate("Bare", "test"));
    EXPECT_EQ(grid().gridSize(), (CellIndex{0, 0}));
    EXPECT_EQ(logLines, std::vector<std::string>{"grid: 0 x 0 cells (no groundTransform set)"});
}

// ---------------------------------------------------------------------------------- shapes

struct Pose {
    Vec3 position{0.0f};
    Quat rotation = IdentityQuat();
    Vec3 scale{1.0f};
};

class ShapeTest : public GridFixture {
  protected:
    // Element sets the position, and this adds rotation and scale. The other shape fields keep
    // their defaults, so a test sets only what it is about.
    GridElement& Shape(const Pose& pose, bool sphere) {
        GridElement& e = Element(pose.position);
        Transform& t = e.gameObject()->transform();
        t.SetRotation(pose.rotation);
        t.SetLocalScale(pose.scale);
        e.useSphere = sphere;
        return e;
    }
};

TEST_F(ShapeTest, WorldShapeFollowsTheTransform) {
    // Turns +z into +x, so an offset that follows the rotation ends on a different axis from one
    // that does not. With scale 2 the offset of 1 becomes 2: the box centre goes from x 2 to 4,
    // the sphere centre from z 3 to 5.
    const Quat forwardToRight = AngleAxis(90.0f, {0, 1, 0});
    GridElement& e = Shape({{2, 0, 3}, forwardToRight, {2, 2, 2}}, false);
    e.boxCenter = {0, 0, 1};
    e.boxSize = {1, 1, 2};
    e.sphereCenter = {0, 0, 1};
    e.sphereRadius = 0.5f;
    ExpectNear(e.WorldBoxSize(), {2, 2, 4});
    ExpectNear(e.WorldBoxCenter(), {4, 0, 3});     // the offset turns with the object
    ExpectNear(e.WorldSphereCenter(), {2, 0, 5});  // but not for the sphere
    EXPECT_FLOAT_EQ(e.WorldSphereRadius(), 1.0f);

    // Scale accumulates through parents.
    GameObject* parent = engine.CreateGameObject("parent");
    parent->transform().SetLocalScale({1, 3, 1});
    GameObject* child = engine.CreateGameObject("child", &parent->transform());
    child->transform().SetLocalScale({1, 1, 2});
    GridElement* c = child->AddComponent<GridElement>();
    c->sphereRadius = 0.5f;
    EXPECT_FLOAT_EQ(c->WorldSphereRadius(), 1.5f);  // scale (1, 3, 2)
    ExpectNear(c->WorldBoxSize(), {1, 3, 2});

    // Without a cached transform the element reads its own object.
    c->transformInstance = nullptr;
    EXPECT_FLOAT_EQ(c->WorldSphereRadius(), 1.5f);
}

TEST_F(ShapeTest, SphereRadiusUsesTheLargestScale) {
    struct Case {
        Vec3 scale;
        float radius;
    };
    // The largest scale sits on a different axis in the first three rows, and two axes tie in the
    // fourth. Half of that scale is the expected radius, as 0.5 * 3 = 1.5.
    const Case cases[] = {{{1, 3, 2}, 1.5f},
                          {{3, 1, 2}, 1.5f},
                          {{1, 2, 3}, 1.5f},
                          {{0.5f, 1.5f, 1.5f}, 0.75f},
                          {{0.2f, 0.1f, 0.1f}, 0.1f}};
    for (const Case& c : cases) {
        GridElement& e = Shape({{}, IdentityQuat(), c.scale}, true);
        e.sphereRadius = 0.5f;
        EXPECT_FLOAT_EQ(e.WorldSphereRadius(), c.radius) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST_F(ShapeTest, SpheresTouchAtTheSumOfRadii) {
    // Neither radius is set: the default of 1 each makes the sum 2, and a distance of exactly 2
    // still counts as touching.
    GridElement& a = Shape({{0, 0, 0}}, true);
    GridElement& b = Shape({{2, 0, 0}}, true);
    EXPECT_TRUE(a.Touches(b));
    EXPECT_TRUE(b.Touches(a));
    // Only the transform moves; worldPosition keeps its old value, so the changed answer shows
    // that Touches goes by the transform.
    b.gameObject()->transform().SetPosition({2.001f, 0, 0});
    EXPECT_FALSE(a.Touches(b));
    // One axis is enough: the radius becomes 1.01, and the sum of 2.01 covers the distance of
    // 2.001.
    b.gameObject()->transform().SetLocalScale({1, 1.01f, 1});  // the bigger scale grows the radius
    EXPECT_TRUE(a.Touches(b));
}

TEST_F(ShapeTest, SphereAgainstBoxIsTheSameFromBothSides) {
    struct Case {
        const char* what;
        Pose sphere;
        float radius;
        Pose box;
        bool expected;
    };
    // In the first row the box edge is about 0.71 away and the radius is 0.6, yet a touch is
    // expected, so an exact distance test would fail it. Comparing axis by axis in the box's own
    // space fits all rows: 1 is within 0.5 + 0.6, while 1.2 is not within 1.1. Turned by 45
    // degrees, the box sees the sphere at about 0.71 on two axes, within 0.5 + 0.3.
    const Case cases[] = {
        {"near an edge", {{1, 1, 0}}, 0.6f, {}, true},
        {"beyond a face", {{1.2f, 0, 0}}, 0.6f, {}, false},
        {"beyond a scaled face", {{1.2f, 0, 0}}, 0.6f, {{}, IdentityQuat(), {1.5f, 1, 1}}, true},
        {"scaled sphere", {{1.2f, 0, 0}, IdentityQuat(), {1, 2, 1}}, 0.6f, {}, true},
        {"turned box corner", {{1, 0, 0}}, 0.3f, {{}, AngleAxis(45, {0, 1, 0})}, true},
        {"unturned box", {{1, 0, 0}}, 0.3f, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridElement& s = Shape(c.sphere, true);
        s.sphereRadius = c.radius;
        GridElement& b = Shape(c.box, false);
        EXPECT_EQ(s.Touches(b), c.expected);
        EXPECT_EQ(b.Touches(s), c.expected);
        s.food = !s.food;  // food plays no part
        EXPECT_EQ(b.Touches(s), c.expected);
    }
}

TEST_F(ShapeTest, BoxAgainstBoxOnlyLooksAtTheOthersCorners) {
    // The large box spans 0.5 to 1.5 in x and z, and the small one 1.0 to 1.2 in x. The small
    // box's corners lie inside the large one but not the reverse, so the answer depends on which
    // element is asked.
    GridElement& large = Shape({{1, 0, 1}}, false);
    GridElement& small = Shape({{1.1f, 0, 1}, IdentityQuat(), Vec3(0.2f)}, false);
    EXPECT_TRUE(large.Touches(small));
    EXPECT_FALSE(small.Touches(large));

    // The box centre offset moves the shape: shifted aside, the small box is out of reach.
    large.boxCenter = {0, 0, -1};
    EXPECT_FALSE(large.Touches(small));
    small.boxCenter = {0, 0, -5};  // (0.2 scale) -> world offset -1
    EXPECT_TRUE(large.Touches(small));
}

}  // namespace
}  // namespace coil
