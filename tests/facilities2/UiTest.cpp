/*
 * Checks the UI components without drawing them: joystick axes, button taps and hit tests, image
 * fill, rich text in labels and the canvas layout. Pointer calls and taps are made directly on the
 * components, with points in screen pixels and y growing upwards. Order in the hierarchy matters
 * in several places: it decides which joystick is active, which button is on top and which of two
 * like components receives a tap.
 */
#include <cmath>

#include "Fixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"

namespace coil {
namespace {

// A tap target that counts its calls. It returns false for operations other than "Add", which is
// how a button learns that its target doesn't know the name.
struct Counter : ComponentT<Counter> {
    static constexpr const char* kTypeName = "Counter";
    int taps = 0;
    bool CallOperation(std::string_view op) override {
        if (op != "Add") return false;
        ++taps;
        return true;
    }
};

class UiTest : public EngineFixture {
  protected:
    // The canvas exists before each test body runs, because the helpers below parent their objects
    // to it.
    UiTest() {
        canvas = Make("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // Without a parent the button goes straight under the canvas. Creation order is therefore
    // sibling order, which the hit test depends on.
    Button* MakeButton(const std::string& name, Vec2 at, Vec2 size, Transform* parent = nullptr) {
        GameObject* g = Make(name, parent != nullptr ? parent : &canvas->transform(), {at.x, at.y, 0});
        g->AddComponent<UiRect>()->size = size;
        return g->AddComponent<Button>();
    }
    // Radius 100 makes the axes easy to read: each pixel from the centre is 0.01. Calling it again
    // adds a second stick beside the first.
    Joystick* MakeStick(bool floating) {
        auto* j = Make("Stick", &canvas->transform())->AddComponent<Joystick>();
        j->radius = 100;
        j->floating = floating;
        j->restPosition = {200, 300};
        return j;
    }
    GameObject* canvas = nullptr;
};

// The comparisons are exact on purpose: a tiny remainder after release would still count as
// steering. The drag uses uneven numbers so that a rounding remainder would show.
TEST_F(UiTest, JoystickIsExactlyZeroAtRestAndAfterRelease) {
    for (bool floating : {true, false}) {
        Joystick* j = MakeStick(floating);
        EXPECT_EQ(j->horizontal(), 0.0f);
        EXPECT_EQ(j->vertical(), 0.0f);
        j->PointerDown({230, 310});
        j->PointerDrag({263.7f, 251.1f});
        EXPECT_NE(j->axes(), Vec2(0.0f));
        j->PointerUp();
        EXPECT_EQ(j->horizontal(), 0.0f) << floating;
        EXPECT_EQ(j->vertical(), 0.0f) << floating;
        EXPECT_EQ(j->knobOffset(), Vec2(0.0f));
        EXPECT_FALSE(j->held());
        // A floating stick moved its centre to the finger and must bring it back to the rest
        // position. For the fixed one this was the centre throughout.
        EXPECT_EQ(j->center(), Vec2(200, 300));
    }
}

TEST_F(UiTest, JoystickAxesStayInTheUnitDisc) {
    Joystick* j = MakeStick(false);
    j->PointerDown({200, 300});
    struct Case {
        // Axes are the finger's offset from (200, 300) divided by the radius, shortened to length
        // 1 when longer. The last case is 5000 pixels away, and (-3000, 4000) / 5000 gives (-0.6,
        // 0.8), so the direction is kept instead of clamping each axis alone.
        Vec2 finger, axes;
    } cases[] = {
        {{250, 300}, {0.5f, 0}},
        {{200, 225}, {0, -0.75f}},
        {{900, 300}, {1, 0}},
        {{200 - 3000, 300 + 4000}, {-0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        j->PointerDrag(c.finger);
        EXPECT_NEAR(j->horizontal(), c.axes.x, 1e-6f);
        EXPECT_NEAR(j->vertical(), c.axes.y, 1e-6f);
        // The small allowance is for rounding in the length only. Each single axis must stay
        // within -1 to 1 exactly.
        EXPECT_LE(glm::length(j->axes()), 1.0f + 1e-6f);
        EXPECT_GE(j->horizontal(), -1.0f);
        EXPECT_LE(j->horizontal(), 1.0f);
    }
    EXPECT_NEAR(glm::length(j->knobOffset()), 100.0f, 1e-3f);
    j->PointerDrag({NAN, 0});  // bad input changes nothing
    EXPECT_NEAR(j->vertical(), 0.8f, 1e-6f);
}

TEST_F(UiTest, FloatingJoystickCentresWhereTheFingerLands) {
    Joystick* j = MakeStick(true);
    j->PointerDown({800, 900});
    EXPECT_EQ(j->center(), Vec2(800, 900));
    // Touching down must not steer: the centre jumps to the finger, so the offset starts at zero
    // and only the drag counts.
    EXPECT_EQ(j->axes(), Vec2(0.0f));
    j->PointerDrag({800, 850});
    EXPECT_NEAR(j->vertical(), -0.5f, 1e-6f);
    EXPECT_EQ(j->horizontal(), 0.0f);
    j->PointerUp();
    EXPECT_EQ(j->center(), Vec2(200, 300));

    Joystick* fixed = MakeStick(false);  // a fixed one reads the finger against its rest centre
    // A fixed stick steers at once, since a touch 50 pixels right of its centre is already half of
    // the radius.
    fixed->PointerDown({250, 300});
    EXPECT_EQ(fixed->center(), Vec2(200, 300));
    EXPECT_NEAR(fixed->horizontal(), 0.5f, 1e-6f);
}

TEST_F(UiTest, JoystickFedAxes) {
    Joystick* j = MakeStick(true);
    // Fed values obey the same unit disc as the finger: (3, 4) has length 5 and becomes (0.6,
    // 0.8), while a vector shorter than 1 passes unchanged.
    j->SetAxes({3, 4});
    EXPECT_NEAR(j->horizontal(), 0.6f, 1e-6f);
    EXPECT_NEAR(j->vertical(), 0.8f, 1e-6f);
    j->SetAxes({0.2f, -0.1f});
    EXPECT_EQ(j->axes(), Vec2(0.2f, -0.1f));
    j->SetAxes({0, 0});
    EXPECT_EQ(j->axes(), Vec2(0.0f));
    // A value that isn't finite is not taken over, so the axes still read the zero fed just
    // before.
    j->SetAxes({INFINITY, 1});
    EXPECT_EQ(j->axes(), Vec2(0.0f));
    j->PointerDown({500, 500});
    j->SetAxes({1, 0});  // the finger wins
    EXPECT_EQ(j->axes(), Vec2(0.0f));
}

// The first joystick active in the hierarchy is the one used. Switching off the canvas rules out
// the second as well, though its own flag is still on, and the result is then null.
TEST_F(UiTest, ActiveJoystickSkipsInactiveOnes) {
    Joystick* first = MakeStick(true);
    Joystick* second = MakeStick(false);
    EXPECT_EQ(Joystick::Active(engine), first);
    first->gameObject()->SetActive(false);
    EXPECT_EQ(Joystick::Active(engine), second);
    canvas->SetActive(false);
    EXPECT_EQ(Joystick::Active(engine), nullptr);
}

// The target's type is looked up by name, and with two Counters on one object just the first is
// called. A tap that works logs nothing.
TEST_F(UiTest, TapCallsTheBoundOperationOnce) {
    GameObject* target = Make("Menu");
    target->AddComponent<Counter>();
    auto* counter = target->AddComponent<Counter>();  // the first Counter gets the call
    Button* b = MakeButton("Play", {540, 960}, {200, 80});
    b->target = target;
    b->targetType = "Counter";
    b->operation = "Add";
    EXPECT_TRUE(b->Tap());
    EXPECT_EQ(target->GetComponent<Counter>()->taps, 1);
    EXPECT_EQ(counter->taps, 0);
    EXPECT_TRUE(logLines.empty());
}

// A failed tap returns false and logs one line naming both the button and the cause, so a wrongly
// bound button can be found from the log.
TEST_F(UiTest, TapThatCannotRunSaysWhy) {
    GameObject* target = Make("Menu");
    auto* counter = target->AddComponent<Counter>();
    Button* b = MakeButton("Play", {540, 960}, {200, 80});
    b->target = target;
    struct Case {
        const char* type;
        const char* op;
        const char* message;
    } cases[] = {
        {"Counter", "Explode", "no operation \"Explode\""},
        {"Missing", "Add", "Menu has no Missing component"},
    };
    for (const Case& c : cases) {
        logLines.clear();
        b->targetType = c.type;
        b->operation = c.op;
        EXPECT_FALSE(b->Tap());
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find(c.message), std::string::npos) << logLines[0];
        EXPECT_NE(logLines[0].find("Play"), std::string::npos) << logLines[0];
    }
    // Type and operation are made valid again, so the destroyed target is the only cause left for
    // the last failure.
    b->targetType = "Counter";
    b->operation = "Add";
    engine.Destroy(target);
    // Destroy alone only marks the object. After the flush the button must see its target as gone
    // instead of reaching into a dead object.
    engine.FlushDestroyed();
    logLines.clear();
    EXPECT_FALSE(b->Tap());
    EXPECT_TRUE(Logged("no target"));
    (void)counter;
}

// Where buttons overlap, the one later in hierarchy order wins, if it covers the point and is
// active together with its parents.
TEST_F(UiTest, HitTestPicksTheTopMostActiveButton) {
    Button* back = MakeButton("Back", {500, 500}, {400, 400});
    GameObject* panel = Make("Panel", &canvas->transform());
    Button* front = MakeButton("Front", {520, 520}, {100, 100}, &panel->transform());
    Button* last = MakeButton("Last", {900, 900}, {10, 10});  // later in order, elsewhere

    EXPECT_EQ(Button::HitTest(engine, {520, 520}), front);
    // Front is 100 wide around 520, so 570 is exactly its edge and still a hit.
    EXPECT_EQ(Button::HitTest(engine, {570, 570}), front);  // edges count
    EXPECT_EQ(Button::HitTest(engine, {350, 350}), back);
    EXPECT_EQ(Button::HitTest(engine, {900, 900}), last);
    EXPECT_EQ(Button::HitTest(engine, {100, 100}), nullptr);

    panel->SetActive(false);
    EXPECT_EQ(Button::HitTest(engine, {520, 520}), back);
    panel->SetActive(true);
    // Doubled, Front spans 420 to 620 and takes the point at 615, which had been outside it.
    front->gameObject()->transform().SetLocalScale({2, 2, 1});  // a scaled-up button is bigger to hit
    EXPECT_EQ(Button::HitTest(engine, {615, 520}), front);
}

TEST_F(UiTest, ImageFillAmountIsClamped) {
    auto* img = Make("Bar", &canvas->transform())->AddComponent<Image>();
    EXPECT_EQ(img->fillAmount(), 1.0f);
    // NaN needs a case of its own because comparisons with it are false, so a plain clamp might
    // let it through. It must end as 0, an empty bar.
    const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {1.5f, 1.0f}, {-0.2f, 0.0f},   {1.0f, 1.0f},
                                             {0.0f, 0.0f}, {NAN, 0.0f},  {INFINITY, 1.0f}};
    for (auto [in, out] : cases) {
        img->SetFillAmount(in);
        EXPECT_EQ(img->fillAmount(), out) << in;
    }
}

// Known tags are removed, and whatever isn't a complete known tag stays as typed, so a player's
// name with a stray bracket survives. A colour counts as leading only when no text comes before
// it.
TEST_F(UiTest, RichTextMarkupIsRemovedAndOtherTextKept) {
    struct Case {
        const char* rich;
        const char* plain;
        bool leadingColor;
    } cases[] = {
        {"<b>Reach</b> 500", "Reach 500", false},
        {"<color=#FF000080>You</color>", "You", true},
        {"<size=40><color=red>1.</color></size> Bot", "1. Bot", true},
        {"x <color=red>y</color>", "x y", false},
        {"a < b > c", "a < b > c", false},
        {"<unknown>tag</x>", "<unknown>tag</x>", false},
        {"open <b", "open <b", false},
        {"</color=red>", "</color=red>", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const Label::Parsed p = Label::ParseRichText(c.rich);
        EXPECT_EQ(p.plain, c.plain) << c.rich;
        EXPECT_EQ(p.leadingColor.has_value(), c.leadingColor) << c.rich;
    }
    const auto half = Label::ParseRichText("<color=#FF000080>You</color>").leadingColor;
    // The fourth pair of hex digits is alpha: 80 is 128 of 255. In the three-digit form below each
    // digit is doubled, so 8 becomes 88, which is 136.
    EXPECT_EQ(*half, (Color{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_EQ(Label::ParseColor("#0f8"), (Color{0, 1, 136.0f / 255.0f, 1}));
    EXPECT_FALSE(Label::ParseColor("#12345").has_value());
    EXPECT_FALSE(Label::ParseColor("#GG0000").has_value());
    EXPECT_FALSE(Label::ParseColor("mauve").has_value());

    auto* label = Make("Name", &canvas->transform())->AddComponent<Label>();
    label->SetText("<color=#00FF00>Bot</color>");
    label->SetColor({1, 1, 1, 0.5f});
    // The leading colour replaces red, green and blue, while the alpha of 0.5 set on the label
    // still applies, so a label can fade whatever its markup says.
    EXPECT_EQ(label->displayColor(), (Color{0, 1, 0, 0.5f}));
    EXPECT_EQ(label->plain(), "Bot");
    // Drawing keeps the parse; a text set in place, not through SetText, is parsed again.
    label->text = "<color=red>Dax</color> 12";
    EXPECT_EQ(label->plain(), "Dax 12");
    EXPECT_EQ(label->displayColor(), (Color{1, 0, 0, 0.5f}));
    // With no leading colour in the new text, the label's own colour must return and not the red
    // of the previous parse.
    label->text = "Plain";
    EXPECT_EQ(label->plainText(), "Plain");
    EXPECT_EQ(label->displayColor(), (Color{1, 1, 1, 0.5f}));
    EXPECT_FALSE(label->isWorld());
    EXPECT_TRUE(Make("Head")->AddComponent<Label>()->isWorld());
}

}  // namespace
}  // namespace coil

namespace coil {
namespace {

// Starts without a canvas, so the test can set the reference resolution on one of its own.
class CanvasLayoutTest : public EngineFixture {};

TEST_F(CanvasLayoutTest, DirectChildrenKeepTheirOffsetToTheirAnchor) {
    GameObject* canvasObj = Make("Canvas");
    Canvas* canvas = canvasObj->AddComponent<Canvas>();
    canvas->referenceResolution = {720, 1280};
    GameObject* topRight = Make("TopRight", &canvasObj->transform(), {620, 1200, 0});
    // Anchor (1, 1) is the top right corner. The authored place lies 100 left of and 80 below it
    // on the 720 by 1280 reference, so on 1080 by 1920 it becomes (980, 1840). The distance is
    // kept in pixels and not scaled.
    topRight->AddComponent<UiRect>()->anchor = {1, 1};
    GameObject* centre = Make("Centre", &canvasObj->transform(), {360, 640, 0});
    // The anchor left at its default behaves as the middle of the screen, so an object authored
    // there stays centred.
    centre->AddComponent<UiRect>();
    GameObject* nested = Make("Nested", &centre->transform());
    nested->transform().SetLocalPosition({10, 0, 0});

    canvas->Layout({720, 1280});  // the reference screen: authored places unchanged
    EXPECT_EQ(topRight->transform().position(), Vec3(620, 1200, 0));
    canvas->Layout({1080, 1920});
    EXPECT_EQ(topRight->transform().position(), Vec3(980, 1840, 0));
    EXPECT_EQ(centre->transform().position(), Vec3(540, 960, 0));
    EXPECT_EQ(nested->transform().position(), Vec3(550, 960, 0));  // children move with their parent
}

}  // namespace
}  // namespace coil
