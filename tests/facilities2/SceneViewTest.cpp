/*
 * Builds small scenes by hand, runs BuildDrawList over them and checks the plain items that come
 * out: spheres, boxes, glows, world texts, UI entries and the camera view. Object transforms,
 * renderers, highlights, particles, labels, images and joysticks go in, and the expected world
 * numbers are worked out from the local ones. Scenes that depend on simulated state, such as
 * particles or shake, must run frames before the list is built. The later tests cover what is left
 * out: inactive objects, parts outside the view and world labels under a panel.
 */
#include "Fixture.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraShaker.h"
#include "platform/render/Highlight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/SceneView.h"
#include "platform/render/ViewFrustum.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"

namespace coil {
namespace {

// The tests in this suite share two helpers and one DrawList. A test may build into the same list
// several times, so entries left over from an earlier build would show up in its counts.
class SceneViewTest : public EngineFixture {
  protected:
    // Attaches a renderer and fills in its fields. What size means depends on the shape: a sphere
    // reads x as its diameter, a box takes all three as edge lengths, and an arrow takes width,
    // thickness and length.
    MeshRenderer* Renderer(GameObject* g, const char* shape, Vec3 size, Color c = {}) {
        auto* m = g->AddComponent<MeshRenderer>();
        m->shape = shape;
        m->size = size;
        m->color = c;
        return m;
    }
    // Places a UI object at a point in screen pixels and gives it a UiRect, which holds the size
    // the image is drawn with. The parent must lie under a Canvas for the image to reach the UI
    // list.
    Image* UiImage(const std::string& name, Transform* parent, Vec2 at, Vec2 size) {
        GameObject* g = Make(name, parent, {at.x, at.y, 0});
        g->AddComponent<UiRect>()->size = size;
        return g->AddComponent<Image>();
    }
    DrawList list;
};

// Follows local sizes and offsets through a scaled parent into world units, and checks that a
// shape with no known form is logged and adds no item.
TEST_F(SceneViewTest, RenderersBecomeSpheresAndBoxes) {
    GameObject* snake = Make("Snake", nullptr, {1, 0, 2});
    snake->transform().SetLocalScale({2, 2, 2});
    GameObject* head = Make("Head", &snake->transform());
    // The parent's scale stretches this offset: (1, 0, 2) plus 2 times (0, 0, 1) puts the head at
    // (1, 0, 4).
    head->transform().SetLocalPosition({0, 0, 1});
    head->transform().SetLocalScale({0.5f, 1.5f, 1});
    // The 9s must have no effect, since a sphere takes its diameter from x alone. The world scale
    // is 2 times (0.5, 1.5, 1), or (1, 3, 2), so the radius is half of 0.8 times the largest
    // factor, 3, which makes 1.2.
    Renderer(head, "sphere", {0.8f, 9, 9}, {1, 0, 0, 1});
    GameObject* wall = Make("Wall", nullptr, {0, 1, 0});
    wall->transform().SetEulerAngles({0, 90, 0});
    // A negative scale must not give a negative box edge: size (1, 1, 2) by scale (1, 2, -3) comes
    // out as (1, 2, 6).
    wall->transform().SetLocalScale({1, 2, -3});
    Renderer(wall, "box", {1, 1, 2}, {0, 0, 1, 1});
    GameObject* odd = engine.CreatePrototypeObject("Odd");  // fields set before Awake, as loaded data is
    Renderer(odd, "cone", {1, 1, 1});
    engine.Instantiate(engine.AddTemplate("Odd", odd));

    BuildDrawList(engine, list);
    ASSERT_EQ(list.spheres.size(), 1u);
    EXPECT_EQ(list.spheres[0].center, Vec3(1, 0, 4));
    EXPECT_FLOAT_EQ(list.spheres[0].radius, 0.4f * 3.0f);  // diameter size.x, largest world scale
    EXPECT_EQ(list.spheres[0].color, (Color{1, 0, 0, 1}));
    ASSERT_EQ(list.boxes.size(), 1u);
    EXPECT_EQ(list.boxes[0].size, Vec3(1, 2, 6));
    EXPECT_EQ(list.boxes[0].rotation, wall->transform().rotation());
    EXPECT_TRUE(Logged("\"cone\""));

    BuildDrawList(engine, list);  // a fresh list each time, not an ever-growing one
    EXPECT_EQ(list.spheres.size(), 1u);
}

// An arrow is three flat bars: a shaft along the object's forward and two wings that meet at
// its tip. Turned to face world +x, all of it lies within the arrow's size, tip at +x.
TEST_F(SceneViewTest, ArrowsAreBarsPointingAlongTheObjectsForward) {
    GameObject* g = Make("Arrow", nullptr, {5, 1, 0});
    g->transform().SetEulerAngles({0, 90, 0});
    Renderer(g, "arrow", {0.8f, 0.1f, 1.0f}, {1, 1, 1, 1});
    BuildDrawList(engine, list);
    ASSERT_EQ(list.boxes.size(), 3u);
    // The bounds start inside out, so the first corner replaces both of them and no real corner
    // can be missed.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const BoxItem& b : list.boxes) {
        EXPECT_EQ(b.color, (Color{1, 1, 1, 1}));
        EXPECT_NEAR(b.size.y, 0.1f, 1e-6f);
        // The bars are rotated boxes, so their extent can't be read from center and size alone.
        // The corners are turned into world space first.
        const glm::mat3 axes = glm::mat3_cast(b.rotation);
        for (int corner = 0; corner < 8; ++corner) {
            // The three low bits of corner pick the sign on x, y and z, so 0 to 7 visits each of
            // the eight corners once. For example, 5 is binary 101 and gives (+1, -1, +1).
            const Vec3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
            const Vec3 p = b.center + axes * (sign * b.size * 0.5f);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    // Bars have width, so corners poke a little past the outline the size draws.
    EXPECT_NEAR(hi.x, 5.5f, 0.15f) << "the tip, half the length ahead";
    EXPECT_NEAR(lo.x, 4.5f, 0.15f);
    EXPECT_NEAR(hi.z, 0.4f, 0.15f) << "the wings span the width";
    EXPECT_NEAR(lo.z, -0.4f, 0.15f);
    // The shape must be recognised, not reported as unknown the way "cone" is in the test above.
    EXPECT_FALSE(Logged("arrow"));
}

// A highlight brightens every round part below its object and puts a glow behind each; parts
// outside it are left alone.
TEST_F(SceneViewTest, HighlightBrightensAndGlowsThePartsBelowIt) {
    GameObject* snake = Make("Snake");
    Highlight* h = snake->AddComponent<Highlight>();
    h->brightness = 0.5f;
    h->glowWidth = 0.2f;
    h->glowColor = {1, 1, 0, 0.8f};
    GameObject* head = Make("Head", &snake->transform(), {0, 0, 1});
    Renderer(head, "sphere", {1, 1, 1}, {0.2f, 0.4f, 0.0f, 1});
    GameObject* other = Make("Other", nullptr, {3, 0, 0});
    Renderer(other, "sphere", {1, 1, 1}, {0.2f, 0.4f, 0.0f, 1});
    BuildDrawList(engine, list);
    ASSERT_EQ(list.spheres.size(), 2u);
    // Brightness moves each colour channel that fraction of the way to 1 and leaves alpha alone.
    // With 0.5, 0.2 becomes 0.2 + 0.8 * 0.5 = 0.6, 0.4 becomes 0.7 and 0 becomes 0.5.
    const Color brighter{0.6f, 0.7f, 0.5f, 1};
    // The two spheres are told apart by position, so the test doesn't depend on which comes first.
    // Both references point into list.spheres and must not be read after the next BuildDrawList.
    const Color& lit = list.spheres[0].center.z == 1.0f ? list.spheres[0].color : list.spheres[1].color;
    const Color& plain = list.spheres[0].center.z == 1.0f ? list.spheres[1].color : list.spheres[0].color;
    EXPECT_NEAR(lit.r, brighter.r, 1e-6f);
    EXPECT_NEAR(lit.g, brighter.g, 1e-6f);
    EXPECT_NEAR(lit.b, brighter.b, 1e-6f);
    EXPECT_EQ(plain, (Color{0.2f, 0.4f, 0.0f, 1}));
    ASSERT_EQ(list.glows.size(), 1u);
    EXPECT_EQ(list.glows[0].center, Vec3(0, 0, 1));
    // The glow reaches glowWidth past the part's surface: radius 0.5 plus 0.2 is 0.7.
    EXPECT_FLOAT_EQ(list.glows[0].radius, 0.7f);
    EXPECT_EQ(list.glows[0].color, h->glowColor);

    // Zero width must give no glow item at all, and zero brightness the part's own colour. Both
    // spheres have the same colour here, so checking the first is enough whatever their order.
    h->glowWidth = 0;
    h->brightness = 0;
    BuildDrawList(engine, list);
    EXPECT_TRUE(list.glows.empty());
    EXPECT_EQ(list.spheres[0].color, (Color{0.2f, 0.4f, 0.0f, 1}));
}

// Compares the list with the burst's live particles index by index, so the particle order must be
// kept. A particle's size is a diameter, hence the half for the radius.
TEST_F(SceneViewTest, ParticlesBecomeSpheres) {
    auto* burst = Make("Burst", nullptr, {2, 0, 2})->AddComponent<ParticleBurst>();
    burst->count = 5;
    burst->size = 0.3f;
    burst->lifetime = 1;
    // The burst has no particles to draw until a frame has run.
    Frames(1);
    ASSERT_EQ(burst->particles().size(), 5u);
    BuildDrawList(engine, list);
    ASSERT_EQ(list.spheres.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list.spheres[i].center, burst->particles()[i].position);
        EXPECT_FLOAT_EQ(list.spheres[i].radius, burst->particles()[i].size * 0.5f);
        EXPECT_EQ(list.spheres[i].color, burst->particles()[i].color);
    }
}

// An object counts as inactive when it or an ancestor is switched off, and that must hold for
// renderers and for UI alike.
TEST_F(SceneViewTest, SkipsInactiveObjects) {
    GameObject* shown = Make("Shown");
    Renderer(shown, "sphere", Vec3(1));
    GameObject* hidden = Make("Hidden");
    Renderer(hidden, "sphere", Vec3(1));
    // The child is active itself and is hidden only through its parent, so its box must be missing
    // from the first list.
    Renderer(Make("Child", &hidden->transform()), "box", Vec3(1));
    hidden->SetActive(false);
    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    // The canvas stays on here and just the image is off, so an empty UI list shows that the
    // image's own flag is checked.
    UiImage("Off", &canvas->transform(), {0, 0}, {5, 5})->gameObject()->SetActive(false);

    BuildDrawList(engine, list);
    EXPECT_EQ(list.spheres.size(), 1u);
    EXPECT_TRUE(list.boxes.empty());
    EXPECT_TRUE(list.ui.empty());
    canvas->SetActive(false);
    // Switching the parent back on returns both its own sphere and the child's box, because the
    // child's flag was never changed.
    hidden->SetActive(true);
    BuildDrawList(engine, list);
    EXPECT_EQ(list.spheres.size(), 2u);
    EXPECT_EQ(list.boxes.size(), 1u);
}

// A label under a Canvas goes to the UI list in pixels, and one without goes to worldTexts in
// world units. Neither may appear in both.
TEST_F(SceneViewTest, WorldLabelsAndUiLabels) {
    GameObject* head = Make("Head", nullptr, {3, 0, 4});
    GameObject* name = Make("Name", &head->transform());
    name->transform().SetLocalPosition({0, 1, 0});
    // World text height is fontSize times the world scale, 0.5 * 2 = 1.0. The label's own scale
    // doesn't move it: it sits one unit above the head, at (3, 1, 4).
    name->transform().SetLocalScale({2, 2, 2});
    auto* world = name->AddComponent<Label>();
    world->SetText("<b>Bot 7</b>");
    world->fontSize = 0.5f;
    world->color = {1, 1, 0, 1};

    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    auto* score = Make("Score", &canvas->transform(), {100, 1800, 0})->AddComponent<Label>();
    score->SetText("Reach 500");
    score->fontSize = 48;

    BuildDrawList(engine, list);
    ASSERT_EQ(list.worldTexts.size(), 1u);
    // The markup is gone by the time the text is in the list, so whatever draws it needs no
    // knowledge of tags.
    EXPECT_EQ(list.worldTexts[0].text, "Bot 7");
    EXPECT_EQ(list.worldTexts[0].position, Vec3(3, 1, 4));
    EXPECT_FLOAT_EQ(list.worldTexts[0].height, 1.0f);
    EXPECT_EQ(list.worldTexts[0].color, (Color{1, 1, 0, 1}));
    ASSERT_EQ(list.ui.size(), 1u);
    ASSERT_TRUE(list.ui[0].isText);
    EXPECT_EQ(list.ui[0].text.text, "Reach 500");
    EXPECT_EQ(list.ui[0].text.position, Vec2(100, 1800));
    EXPECT_FLOAT_EQ(list.ui[0].text.pixelHeight, 48);
}

// UI entries follow a depth-first walk: a parent, then its children, then the next sibling, then
// the next canvas. Here that gives Bar, Caption, Dot and Title. Drawn in this order, a caption
// lands on top of its bar.
TEST_F(SceneViewTest, UiComesInHierarchyOrder) {
    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    Image* bar = UiImage("Bar", &canvas->transform(), {540, 100}, {800, 40});
    bar->SetFillAmount(0.25f);
    bar->color = {0, 1, 0, 1};
    Make("Caption", &bar->gameObject()->transform(), {540, 100, 0})->AddComponent<Label>()->SetText("Boost");
    Image* dot = UiImage("Dot", &canvas->transform(), {50, 50}, {20, 20});
    dot->circle = true;
    // The rect must carry the scaled size, 20 * 1.5 = 30 on both sides.
    dot->gameObject()->transform().SetLocalScale({1.5f, 1.5f, 1});
    GameObject* overlay = Make("Overlay");  // a second canvas, later in the scene
    overlay->AddComponent<Canvas>();
    Make("Title", &overlay->transform())->AddComponent<Label>()->SetText("Coil");

    BuildDrawList(engine, list);
    ASSERT_EQ(list.ui.size(), 4u);
    EXPECT_FALSE(list.ui[0].isText);
    EXPECT_EQ(list.ui[0].rect.position, Vec2(540, 100));
    // The rect keeps its full size of 800, and the fill of 0.25 travels beside it, so a partly
    // filled bar isn't shortened here.
    EXPECT_EQ(list.ui[0].rect.size, Vec2(800, 40));
    EXPECT_EQ(list.ui[0].rect.fillAmount, 0.25f);
    EXPECT_EQ(list.ui[0].rect.color, (Color{0, 1, 0, 1}));
    EXPECT_TRUE(list.ui[1].isText);
    EXPECT_EQ(list.ui[1].text.text, "Boost");
    EXPECT_FALSE(list.ui[2].isText);
    EXPECT_TRUE(list.ui[2].rect.circle);
    EXPECT_EQ(list.ui[2].rect.size, Vec2(30, 30));
    EXPECT_TRUE(list.ui[3].isText);
    EXPECT_EQ(list.ui[3].text.text, "Coil");
    EXPECT_TRUE(list.worldTexts.empty());
}

TEST_F(SceneViewTest, JoystickDrawsBaseAndKnobWhileHeld) {
    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    auto* j = Make("Stick", &canvas->transform())->AddComponent<Joystick>();
    j->radius = 100;
    j->floating = true;
    // A floating stick that nobody holds draws nothing.
    BuildDrawList(engine, list);
    EXPECT_TRUE(list.ui.empty());
    j->PointerDown({400, 400});
    // The finger is 200 pixels above the centre but the radius is 100, so the knob stops at (400,
    // 500) instead of following the finger to 600.
    j->PointerDrag({400, 600});
    BuildDrawList(engine, list);
    ASSERT_EQ(list.ui.size(), 2u);
    EXPECT_TRUE(list.ui[0].rect.circle && list.ui[1].rect.circle);
    // The base comes before the knob, so the smaller knob isn't covered. The base's size is a
    // diameter, twice the radius of 100.
    EXPECT_EQ(list.ui[0].rect.position, Vec2(400, 400));
    EXPECT_EQ(list.ui[0].rect.size, Vec2(200, 200));
    EXPECT_EQ(list.ui[1].rect.position, Vec2(400, 500));
    EXPECT_LT(list.ui[1].rect.size.x, list.ui[0].rect.size.x);
}

// The view must be read from the camera's transform after the shaker has moved it. A view taken
// from the authored position would leave the picture still.
TEST_F(SceneViewTest, ViewIsTheMainCameraAfterShake) {
    BuildDrawList(engine, list);
    EXPECT_EQ(list.camera.position, CameraView{}.position);  // no camera: the default view

    GameObject* g = Make("Camera", nullptr, {0, 20, -15});
    g->transform().SetEulerAngles({50, 0, 0});
    auto* cam = g->AddComponent<Camera>();
    cam->fieldOfView = 45;
    cam->nearClip = 0.1f;
    cam->farClip = 300;
    auto* shaker = g->AddComponent<CameraShaker>();
    shaker->positionDuration = 0;
    shaker->SetPositionShake(true);
    Frames(3);
    // Without a real offset the shaken and authored positions would be equal, and the comparison
    // with (0, 20, -15) below would fail for a reason that has nothing to do with the list.
    ASSERT_NE(shaker->positionOffset(), Vec3(0.0f));
    BuildDrawList(engine, list);
    EXPECT_EQ(list.camera.position, g->transform().position());
    EXPECT_NE(list.camera.position, Vec3(0, 20, -15));
    EXPECT_EQ(list.camera.rotation, g->transform().rotation());
    EXPECT_EQ(list.camera.verticalFovDegrees, 45);
    EXPECT_EQ(list.camera.nearPlane, 0.1f);
    EXPECT_EQ(list.camera.farPlane, 300);
}

// The list leaves out what lies wholly outside the camera's view, and nothing the back end
// would draw: each part is kept exactly when its sphere, grown by the glow where it has one,
// touches the view as the picture is drawn (the frustum the renderer culls with).
TEST_F(SceneViewTest, CullingDropsOnlyWhatTheViewCannotShow) {
    // A narrow portrait screen, about 0.46 wide to 1 high, makes the side planes close in. The
    // expected results in the table hold for this shape.
    engine.screenSize = {390, 844};
    GameObject* eye = Make("Camera", nullptr, {0, 30, -12});
    eye->transform().SetEulerAngles({65, 0, 0});
    auto* cam = eye->AddComponent<Camera>();
    GameObject* lit = Make("Lit");
    auto* h = lit->AddComponent<Highlight>();
    // The highlight sits on the parent, so a part is given a glow by being made a child of Lit.
    h->glowWidth = 3.0f;
    struct Case {
        const char* name;
        Vec3 at;
        float diameter;
        bool highlighted;
        bool inList;  // the sphere or its glow
    };
    // The last two cases have centres outside the view and count on their radius. The big sphere
    // at x = 18 has radius 10 and reaches in to 8. The small one spans just 11.2 to 11.6, but its
    // glow has radius 0.2 + 3.0 = 3.2 and reaches in to 8.2.
    const Case cases[] = {
        {"in the middle", {0, 0, 0}, 1, false, true},
        {"far to the side", {40, 0, 0}, 1, false, false},
        {"behind the camera", {0, 30, -30}, 1, false, false},
        {"beyond the far plane", {0, 0, 2000}, 1, false, false},
        {"a big one whose edge reaches in", {18, 0, 0}, 20, false, true},
        {"a glow that reaches in past its part", {11.4f, 0, 0}, 0.4f, true, true},
    };
    // An aspect of 0 makes BuildDrawList use the engine's screen. The second value is the same
    // screen turned on its side, about 2.16, which sees much further left and right.
    for (const float aspect : {0.0f, 844.0f / 390.0f}) {
        SCOPED_TRACE(aspect == 0.0f ? "the engine's screen" : "drawn wider than the screen");
        // The reference frustum is built from the camera's own values, separately from the list,
        // and must get the real ratio where BuildDrawList was handed 0.
        const ViewFrustum drawn =
            ViewFrustum::Of(CameraView{eye->transform().position(), eye->transform().rotation(),
                                       cam->verticalFieldOfView(), cam->nearClip, cam->farClip},
                            aspect == 0.0f ? 390.0f / 844.0f : aspect);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            GameObject* g = Make("Part", c.highlighted ? &lit->transform() : nullptr, c.at);
            Renderer(g, "sphere", Vec3(c.diameter));
            BuildDrawList(engine, list, 1.0f, aspect);
            // Spheres and glows are counted together because a highlighted part may be listed
            // through its glow alone.
            const size_t items = list.spheres.size() + list.glows.size();
            const float radius = c.diameter * 0.5f + (c.highlighted ? h->glowWidth : 0.0f);
            // Checked for both shapes: whatever the drawn frustum can see must be in the list. The
            // exact expectation follows for the portrait screen only, since inList was worked out
            // for that one.
            if (drawn.Sees(c.at, radius)) EXPECT_GT(items, 0u);
            if (aspect == 0.0f) EXPECT_EQ(items > 0, c.inList);
            if (aspect == 0.0f && c.highlighted) EXPECT_TRUE(list.spheres.empty());  // the glow alone
            // The part has to be gone before the next case, or it would be counted there too. The
            // frame lets the destruction take effect.
            engine.Destroy(g);
            Frames(1);
        }
    }
    // A part just past the portrait screen's side shows in a landscape picture of the same view.
    GameObject* side = Make("Side", nullptr, {16, 0, 8});
    Renderer(side, "sphere", Vec3(1));
    BuildDrawList(engine, list);
    EXPECT_TRUE(list.spheres.empty());
    // Only the aspect differs from the build above. If culling kept using the engine's screen, the
    // part would be missing at the edge of a wide picture.
    BuildDrawList(engine, list, 1.0f, 844.0f / 390.0f);
    EXPECT_EQ(list.spheres.size(), 1u);
}

// A world label is dropped when a sufficiently opaque rectangle of the UI covers any part of it,
// even one end. Faint or round images leave it in place.
TEST_F(SceneViewTest, WorldLabelsUnderAPanelAreLeftOut) {
    engine.screenSize = {720, 1280};
    GameObject* eye = Make("Camera", nullptr, {0, 20, 0});
    eye->transform().SetEulerAngles({90, 0, 0});  // straight down: the origin is the screen's middle
    eye->AddComponent<Camera>();
    GameObject* name = Make("Name", nullptr, {0, 0, 0});
    // Turned to lie flat, the label faces the camera above it and has its full extent on screen.
    name->transform().SetEulerAngles({90, 0, 0});
    Label* label = name->AddComponent<Label>();
    label->SetText("Warren");
    label->fontSize = 1.0f;
    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<Canvas>();
    Image* panel = UiImage("Panel", &canvas->transform(), {360, 640}, {200, 60});
    struct Case {
        const char* name;
        Vec2 at;
        Color color;
        bool circle;
        bool labelShown;
    };
    // The panel is 200 by 60. Centred at x = 460 it spans 360 to 560, so it covers the label from
    // the middle to its right end. Centred at y = 900 it starts at 870, well clear of the label at
    // 640.
    const Case cases[] = {
        {"a panel over the label", {360, 640}, {0, 0, 0, 0.86f}, false, false},
        {"a panel over one end of it", {460, 640}, {0, 0, 0, 0.86f}, false, false},
        {"a faint highlight over it", {360, 640}, {1, 1, 1, 0.25f}, false, true},
        {"a panel beside it", {360, 900}, {0, 0, 0, 0.86f}, false, true},
        {"a round stick over it", {360, 640}, {1, 1, 1, 0.6f}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->transform()->SetPosition({c.at.x, c.at.y, 0});
        panel->color = c.color;
        panel->circle = c.circle;
        BuildDrawList(engine, list);
        EXPECT_EQ(list.worldTexts.size(), c.labelShown ? 1u : 0u);
    }
    // What the host draws over the scene's UI counts too (the paused screen).
    panel->gameObject()->SetActive(false);
    BuildDrawList(engine, list);
    // The label has to be back first. Otherwise the empty list at the end could be left over from
    // the panel and not come from the added rectangle.
    ASSERT_EQ(list.worldTexts.size(), 1u);
    list.AddRect({{360, 640}, {720, 1280}, {0, 0, 0, 0.8f}});
    // The rectangle was added after BuildDrawList had done its own hiding, so the step is run
    // again by hand. The last argument is the index of the rectangle just added.
    HideWorldTextsUnderUi(list, engine.screenSize, list.ui.size() - 1);
    EXPECT_TRUE(list.worldTexts.empty());
}

}  // namespace
}  // namespace coil
