// The UI's scale, logical screen and safe area for a screen, and the canvas placing its
// elements inside that safe area, in portrait and in landscape.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiFixture.h"
#include "platform/ui/Label.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/UiLayout.h"

namespace coil {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(UiLayoutTest, ScalesFromTheSafeAreasShortSideAndRaisesToTheFloors) {
    struct Case {
        const char* name;
        ScreenMetrics screen;
        UiNeeds needs;
        UiFloors floors;
        float scale;  // device pixels per UI pixel
        Vec2 logical;
        ScreenInsets safe;  // UI pixels
    };
    const UiNeeds fits{720, 28, 96};
    const UiFloors desk = UiFloors::DesktopWindow(), phone = UiFloors::PhonePage();
    const Case cases[] = {
        {"reference", {{720, 1280}, 1, {}}, fits, desk, 1.0f, {720, 1280}, {}},
        {"landscape window keeps its height", {{1280, 720}, 1, {}}, fits, desk, 1.0f, {1280, 720}, {}},
        {"phone at 3x", {{1170, 2532}, 3, {}}, fits, phone, 1.625f, {720, 2532 / 1.625f}, {}},
        {"phone turned", {{2532, 1170}, 3, {}}, fits, phone, 1.625f, {2532 / 1.625f, 720}, {}},
        // By its short side a 3:4 tablet would be 720 x 960: too short for the portrait layout.
        {"tablet keeps the long side", {{1536, 2048}, 1, {}}, fits, desk, 1.6f, {960, 1280}, {}},
        // 20 px text at 0.54 CSS px per UI px would be 10.8 CSS px: raised to 14.
        {"small text",
         {{1170, 2532}, 3, {}},
         {720, 20, 96},
         phone,
         14 * 3 / 20.0f,
         {1170 / 2.1f, 2532 / 2.1f},
         {}},
        // A 72 px button on a 360 px window would be 36 px: raised to 48.
        {"small target", {{360, 640}, 1, {}}, {720, 28, 72}, desk, 48 / 72.0f, {540, 960}, {}},
        {"notch and home bar",
         {{1170, 2532}, 3, {0, 34, 0, 47}},
         fits,
         phone,
         1.625f,
         {720, 2532 / 1.625f},
         {0, 34 * 3 / 1.625f, 0, 47 * 3 / 1.625f}},
        // Side insets shorten the short side of a turned phone, so the UI shrinks to fit it.
        {"notch turned",
         {{2532, 1170}, 3, {47, 21, 47, 0}},
         fits,
         phone,
         (1170 - 63) / 720.0f,
         {2532 / 1.5375f, 1170 / 1.5375f},
         {141 / 1.5375f, 63 / 1.5375f, 141 / 1.5375f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UiLayout ui = UiLayout::Compute(c.screen, c.needs, c.floors);
        EXPECT_NEAR(ui.scale, c.scale, 1e-4f);
        EXPECT_NEAR(ui.cssPerUi, c.scale / c.screen.pixelsPerCss, 1e-4f);
        EXPECT_NEAR(ui.logical.x, c.logical.x, 0.05f);
        EXPECT_NEAR(ui.logical.y, c.logical.y, 0.05f);
        EXPECT_NEAR(ui.safe.left, c.safe.left, 0.05f);
        EXPECT_NEAR(ui.safe.bottom, c.safe.bottom, 0.05f);
        EXPECT_NEAR(ui.safe.right, c.safe.right, 0.05f);
        EXPECT_NEAR(ui.safe.top, c.safe.top, 0.05f);
        // Whatever raised the scale, every floor holds.
        EXPECT_GE(c.needs.smallestText * ui.cssPerUi, c.floors.text - 1e-3f);
        EXPECT_GE(c.needs.smallestTarget * ui.cssPerUi, c.floors.target - 1e-3f);
        EXPECT_EQ(ui.landscape(), c.logical.x > c.logical.y);
    }
}

TEST(UiLayoutTest, NonsenseFromThePageGivesAUsableLayout) {
    struct Case {
        const char* name;
        ScreenMetrics screen;
    };
    const Case cases[] = {
        {"no pixels yet", {{0, 0}, 1, {}}},
        {"not a number", {{kNaN, 900}, kNaN, {kNaN, kNaN, kNaN, kNaN}}},
        {"negative insets", {{1170, 2532}, 3, {-50, -50, -50, -50}}},
        {"insets larger than the screen", {{1170, 2532}, 3, {5000, 5000, 5000, 5000}}},
        {"infinite ratio", {{1170, 2532}, std::numeric_limits<float>::infinity(), {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UiLayout ui = UiLayout::Compute(c.screen, {720, 28, 96}, UiFloors::PhonePage());
        ASSERT_TRUE(std::isfinite(ui.scale) && ui.scale > 0.0f);
        ASSERT_TRUE(std::isfinite(ui.logical.x) && std::isfinite(ui.logical.y));
        for (float inset : {ui.safe.left, ui.safe.bottom, ui.safe.right, ui.safe.top})
            EXPECT_TRUE(std::isfinite(inset) && inset >= 0.0f);
        // At least a quarter of each side stays safe, so nothing is squeezed to nothing.
        EXPECT_GE(ui.safeSize().x, ui.logical.x * 0.25f - 1e-3f);
        EXPECT_GE(ui.safeSize().y, ui.logical.y * 0.25f - 1e-3f);
    }
}

class CanvasLayoutTest : public test::UiFixture {
  protected:
    GameObject* Element(const char* name, Transform* parent, Vec2 position, Vec2 size, Vec2 anchor) {
        GameObject* g = engine.CreateGameObject(name, parent);
        g->transform().SetLocalPosition({position.x, position.y, 0});
        UiRect* r = g->AddComponent<UiRect>();
        r->size = size;
        r->anchor = anchor;
        return g;
    }
    static LandscapeRect* Turned(GameObject* g, Vec2 position, Vec2 anchor, Vec2 size) {
        LandscapeRect* l = g->AddComponent<LandscapeRect>();
        l->position = position;
        l->anchor = anchor;
        l->size = size;
        return l;
    }
    static Vec2 At(const GameObject* g) { return Vec2(g->transform().position()); }
    static Vec2 SizeOf(const GameObject* g) { return g->GetComponent<UiRect>()->size; }
};

TEST_F(CanvasLayoutTest, AnchoredElementsKeepTheirOffsetsInsideTheSafeArea) {
    GameObject* board = Element("Board", &canvasObject->transform(), {570, 1100}, {290, 300}, {1, 1});
    GameObject* centre = Element("Centre", &canvasObject->transform(), {360, 640}, {100, 100}, {0.5f, 0.5f});
    // A phone with a notch: 1558 UI px tall, 87 of them under the notch and 63 under the home bar.
    const ScreenInsets safe{10, 63, 20, 87};
    canvas->Layout({720, 1558}, safe);
    EXPECT_EQ(At(board), Vec2(570 - 30 + 10, 1100 + (1558 - 150 - 1280) + 63));
    EXPECT_EQ(At(centre), Vec2(10 + 345, 63 + 1408 * 0.5f));
    // No insets: as before, the offset to the screen's own corner.
    canvas->Layout({720, 1558});
    EXPECT_EQ(At(board), Vec2(570, 1100 + 278));

    // An element added after the first layout is placed too.
    GameObject* late = Element("Late", &canvasObject->transform(), {360, 20}, {100, 40}, {0.5f, 0});
    canvas->Layout({1000, 1280});
    EXPECT_EQ(At(late), Vec2(500, 20));
    // One gone and one new between two layouts: the new one is placed all the same.
    engine.Destroy(late);
    engine.FlushDestroyed();
    GameObject* later = Element("Later", &canvasObject->transform(), {360, 60}, {100, 40}, {0.5f, 0});
    canvas->Layout({1000, 1280});
    EXPECT_EQ(At(later), Vec2(500, 60));
}

TEST_F(CanvasLayoutTest, ALandscapeSafeAreaUsesTheLandscapePlacesAndTurningBackRestoresTheAuthoredOnes) {
    GameObject* panel = Element("Panel", &canvasObject->transform(), {360, 640}, {4096, 4096}, {0.5f, 0.5f});
    GameObject* row = Element("Row", &panel->transform(), {0, -380}, {640, 120}, {0.5f, 0});
    GameObject* label = engine.CreateGameObject("Label", &row->transform());
    label->AddComponent<Label>();
    GameObject* hint = Element("Hint", &canvasObject->transform(), {360, 640}, {600, 420}, {1, 1});
    Turned(row, {0, -200}, {0.5f, 0.5f}, {640, 100});
    Turned(hint, {640, 360}, {1, 1}, {500, 300});

    struct Step {
        Vec2 screen;
        ScreenInsets safe;
        bool landscape;
        Vec2 row, rowSize, hint, hintSize;
    };
    const Step steps[] = {
        {{720, 1280}, {}, false, {360, 260}, {640, 120}, {360, 640}, {600, 420}},
        {{1280, 720}, {}, true, {640, 160}, {640, 100}, {640, 360}, {500, 300}},
        // Wider than the landscape reference, and a notch on the left: offsets from the top right.
        {{1600, 720}, {100, 0, 0, 0}, true, {850, 160}, {640, 100}, {960, 360}, {500, 300}},
        // Wide, but the safe area is taller than wide: portrait again.
        {{800, 720}, {200, 0, 200, 0}, false, {400, -20}, {640, 120}, {240, 80}, {600, 420}},
        {{720, 1280}, {}, false, {360, 260}, {640, 120}, {360, 640}, {600, 420}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y << " left inset " << s.safe.left);
        canvas->Layout(s.screen, s.safe);
        EXPECT_EQ(canvas->landscape(), s.landscape);
        EXPECT_EQ(At(row), s.row);
        EXPECT_EQ(SizeOf(row), s.rowSize);
        EXPECT_EQ(At(hint), s.hint);
        EXPECT_EQ(SizeOf(hint), s.hintSize);
        EXPECT_EQ(At(label), At(row)) << "children move with their element";
    }
}

TEST_F(CanvasLayoutTest, ABoxIsKeptInsideTheSafeArea) {
    canvas->Layout({720, 1558}, {0, 63, 0, 87});  // safe from y 63 to 1471
    struct Case {
        Vec2 centre, size, want;
    };
    const Case cases[] = {
        {{360, 700}, {600, 60}, {360, 700}},    // inside already
        {{100, 1500}, {600, 60}, {300, 1441}},  // off the top left corner
        {{700, 0}, {100, 100}, {670, 113}},     // off the bottom right
        {{50, 700}, {800, 60}, {360, 700}},     // wider than the safe area: centred across
    };
    for (const Case& c : cases) EXPECT_EQ(canvas->KeepInside(c.centre, c.size), c.want);
}

TEST_F(CanvasLayoutTest, TheJoysticksRestingPlaceStaysInTheSafeAreaForEitherHand) {
    PointerRouter router(engine);
    engine.screenSize = {1558, 720};
    engine.safeInsets = {92, 41, 92, 0};
    // Bottom-centre anchor: the authored offset to the safe area's bottom centre (779, 41).
    router.Apply();
    EXPECT_EQ(stick->restPosition, Vec2(500 + (1374 - 720) * 0.5f + 92, 220 + 41));
    router.leftHanded = true;
    router.Apply();
    EXPECT_EQ(stick->restPosition, Vec2(1558 - (500 + 327 + 92), 261));
}

TEST_F(CanvasLayoutTest, NeedsAreTheSmallestTextAndTargetUnderTheCanvas) {
    MakeButton({100, 100}, {300, 90});
    MakeButton({300, 100}, {120, 140})->gameObject()->SetActive(false);  // hidden ones count too
    GameObject* a = engine.CreateGameObject("A", &canvasObject->transform());
    a->AddComponent<Label>()->fontSize = 30;
    GameObject* b = engine.CreateGameObject("B", &a->transform());
    b->AddComponent<Label>()->fontSize = 24;
    engine.CreateGameObject("World")->AddComponent<Label>()->fontSize = 2;  // not UI
    UiNeeds needs = NeedsOf(*canvas);
    EXPECT_EQ(needs.referenceShortSide, 720);
    EXPECT_EQ(needs.smallestText, 24);
    EXPECT_EQ(needs.smallestTarget, 90);
    EXPECT_EQ(NeedsOf(*canvas, 72).smallestTarget, 72) << "a control drawn outside the canvas";
}

}  // namespace
}  // namespace coil
