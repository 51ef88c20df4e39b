// The real game data laid out on a table of phone pages and desktop windows, at each of the
// player's text sizes: in every state a player meets, everything drawn lies inside the safe area,
// no two widgets shown together overlap, every text is above its floor (raised with the text
// size) and every touch target at least 48x48 CSS px.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Session.h"
#include "flow/Player.h"
#include "flow/TapStart.h"
#include "hud/MonoTutorial.h"
#include "platform/core/GameObject.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/PauseControl.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/TextGrow.h"
#include "platform/ui/TextPlate.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "snake/Snake.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

struct Screen {
    const char* name;
    Vec2 css;
    float ratio;  // device pixels per CSS pixel
    bool phonePage;
    ScreenInsets insets{};  // CSS pixels
};

// The sizes players use, in CSS pixels at a device pixel ratio; the @ ones are phone pages.
const Screen kScreens[] = {
    {"360x640", {360, 640}, 1.0f, false},
    {"390x844@3", {390, 844}, 3.0f, true},
    {"412x915@2.6", {412, 915}, 2.6f, true},
    {"720x1280", {720, 1280}, 1.0f, false},
    {"1080x2340", {1080, 2340}, 1.0f, false},
    {"844x390@3", {844, 390}, 3.0f, true},
    {"1280x720", {1280, 720}, 1.0f, false},
    {"1536x2048", {1536, 2048}, 1.0f, false},
    // A notch and a home bar, upright and turned.
    {"390x844@3 notch", {390, 844}, 3.0f, true, {0, 34, 0, 47}},
    {"844x390@3 notch", {844, 390}, 3.0f, true, {47, 21, 47, 0}},
};

struct Box {
    Vec2 min{0}, max{0};
    bool Empty() const { return !(max.x > min.x && max.y > min.y); }
    void Add(const Box& b) {
        if (b.Empty()) return;
        if (Empty()) {
            *this = b;
            return;
        }
        min = glm::min(min, b.min);
        max = glm::max(max, b.max);
    }
    bool Overlaps(const Box& b, float slack) const {
        return min.x + slack < b.max.x && b.min.x + slack < max.x && min.y + slack < b.max.y &&
               b.min.y + slack < max.y;
    }
    bool Holds(const Box& b, float slack) const {
        return b.min.x >= min.x - slack && b.min.y >= min.y - slack && b.max.x <= max.x + slack &&
               b.max.y <= max.y + slack;
    }
    static Box Around(Vec2 centre, Vec2 size) { return {centre - size * 0.5f, centre + size * 0.5f}; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.min.x << ", " << b.min.y << " .. " << b.max.x << ", " << b.max.y << "]";
}

std::string PathOf(const GameObject& g) {
    std::string path = g.name;
    for (const Transform* t = g.transform().parent(); t != nullptr; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

const FontAtlas& Font() {
    static const FontAtlas atlas = [] {
        FontAtlas a;
        std::string error;
        if (!a.Build(coilFontData, coilFontDataSize, error)) ADD_FAILURE() << error;
        return a;
    }();
    return atlas;
}

// One game on one screen, laid out the way the window and the page lay it out.
class ScreenRun {
  public:
    ScreenRun(const Screen& s, bool tutorialDone, const std::filesystem::path& dir, float textScale,
              bool leftHanded = false)
        : screen_(s) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Options o;
        o.seed = 3;
        o.workers = 1;
        session_ = std::make_unique<Session>(o, dir);
        if (tutorialDone) session_->settings().SetInt("tutorialCompleted", 1);
        Engine& e = engine();
        canvas_ = e.FindObjectOfType<Canvas>(true);
        e.textScale = textScale;
        canvas_->ScaleTexts(textScale);
        ScreenMetrics m;
        m.pixels = glm::round(s.css * s.ratio);
        m.pixelsPerCss = s.ratio;
        m.safeCss = s.insets;
        UiFloors floors = s.phonePage ? UiFloors::PhonePage() : UiFloors::DesktopWindow();
        floors.text *= textScale;
        textFloor_ = floors.text;
        ui_ = UiLayout::Compute(m, NeedsOf(*canvas_, pause_.buttonSize), floors);
        router_ = std::make_unique<PointerRouter>(e);
        e.screenSize = ui_.logical;
        e.safeInsets = ui_.safe;
        e.mirrorUi = leftHanded;
        pause_.safe = ui_.safe;
        pause_.mirrored = leftHanded;
    }
    Vec2 pauseButton() const { return pause_.ButtonCenter(ui_.logical); }
    Vec2 logical() const { return ui_.logical; }

    Engine& engine() { return session_->engine(); }
    // Keys held: the joystick shows at its resting place.
    void HoldKeys(Vec2 axes) { router_->SetKeyAxes(axes); }
    Canvas& canvas() { return *canvas_; }

    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / 0.02f + 0.5f); i < n; ++i) {
            router_->Apply();  // places the joystick at rest, as the window loop does
            engine().Frame(0.02f);
        }
    }

    // Every problem on screen now, one line each; with `layer`, only what that part of the
    // canvas shows is placed and compared.
    std::vector<std::string> Check(const std::string& state, const GameObject* layer = nullptr) {
        std::vector<std::string> out;
        const std::string where = std::string(screen_.name) + ", " + state + ": ";
        const Vec2 screen = ui_.logical;
        const Box safe{ui_.safeMin(), ui_.safeMax()};
        constexpr float kSlack = 0.5f;  // UI pixels of rounding

        // Sizes: every text and touch target under the canvas, shown or not, in its current shape.
        std::vector<Label*> labels;
        canvas_->gameObject()->GetComponentsInChildren(labels, true);
        for (const Label* l : labels) {
            const float css = l->fontSize * TextGrow::Of(*l->gameObject()) * ui_.cssPerUi;
            if (l->fontSize > 0 && css < textFloor_ - 1e-3f)
                out.push_back(where + PathOf(*l->gameObject()) + " text is " + std::to_string(css) +
                              " CSS px");
        }
        std::vector<Button*> buttons;
        canvas_->gameObject()->GetComponentsInChildren(buttons, true);
        auto target = [&](const std::string& name, Vec2 size) {
            const Vec2 css = size * ui_.cssPerUi;
            if (std::min(css.x, css.y) < 48.0f - 1e-3f)
                out.push_back(where + name + " target is " + std::to_string(css.x) + "x" +
                              std::to_string(css.y) + " CSS px");
        };
        for (const Button* b : buttons)
            if (const UiRect* r = b->gameObject()->GetComponent<UiRect>())
                target(PathOf(*b->gameObject()), r->size);
        target("pause button", Vec2(pause_.buttonSize));

        // What is drawn, grouped into widgets: a widget is a child of the canvas or of a
        // screen-wide layer (a backdrop or a tap-anywhere area), with everything below it.
        struct Widget {
            std::string name;
            Box box;
            int cover = 0;  // how many dimming backdrops were drawn before it
        };
        int covers = 0;
        std::vector<Widget> widgets;
        struct Part {
            const GameObject* object;
            size_t widget;
            Box box;
        };
        std::vector<Part> parts;
        if (layer == nullptr)
            widgets.push_back(
                {"pause button", Box::Around(pause_.ButtonCenter(screen), Vec2(pause_.buttonSize))});
        auto screenWide = [&](const GameObject& g) {
            if (canvas_->gameObject() == &g) return true;
            const UiRect* r = g.GetComponent<UiRect>();
            return r != nullptr && r->scaledSize().x >= screen.x && r->scaledSize().y >= screen.y;
        };
        auto drawnBox = [&](const GameObject& g) {
            Box b;
            const UiRect* r = g.GetComponent<UiRect>();
            if (const Image* img = g.GetComponent<Image>();
                img != nullptr && r != nullptr && img->color.a > 0.0f)
                b.Add(Box::Around(r->center(), r->scaledSize()));
            if (const Joystick* j = g.GetComponent<Joystick>(); j != nullptr && j->visible())
                b.Add(Box::Around(j->center(), Vec2(2.0f * j->radius)));
            if (g.GetComponent<Button>() != nullptr && r != nullptr)
                b.Add(Box::Around(r->center(), r->scaledSize()));
            if (const Label* l = g.GetComponent<Label>(); l != nullptr && l->displayColor().a > 0.0f) {
                const std::string text = l->plainText();
                const float size = l->fontSize * std::fabs(g.transform().lossyScale().y);
                const Vec3 p = g.transform().position();
                if (const TextBox* box = g.GetComponent<TextBox>(); box != nullptr && !text.empty()) {
                    // Wrapped and kept on screen as the renderer draws it.
                    const TextBox::Block block = box->Lay(*l, {p.x, p.y}, size, screen);
                    Vec2 extent = block.size;
                    if (const TextPlate* plate = g.GetComponent<TextPlate>()) extent += 2.0f * plate->padding;
                    b.Add(Box::Around(block.center, extent));
                } else if (!text.empty()) {
                    const float lines = 1.0f + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
                    Vec2 extent(Font().MeasureWidth(text) * size, size * lines);
                    if (const TextPlate* plate = g.GetComponent<TextPlate>()) extent += 2.0f * plate->padding;
                    b.Add(Box::Around({p.x, p.y}, extent));
                }
            }
            return b;
        };
        // Depth first; `owner` is the widget the object belongs to, or -1 while still in layers.
        auto walk = [&](auto& self, const GameObject& g, int owner) -> void {
            if (!g.activeSelf()) return;
            // A screen-wide backdrop that dims what is under it (the tutorial's overlay, the
            // end screen) puts what follows on a layer of its own.
            if (owner < 0 && screenWide(g) && &g != canvas_->gameObject())
                if (const Image* img = g.GetComponent<Image>(); img != nullptr && img->color.a >= 0.5f)
                    ++covers;
            if (owner < 0 && !screenWide(g)) {
                widgets.push_back({PathOf(g), {}, covers});
                owner = static_cast<int>(widgets.size()) - 1;
            }
            const Box b = drawnBox(g);
            if (!b.Empty() && !(owner < 0 && screenWide(g))) {
                widgets[static_cast<size_t>(owner)].box.Add(b);
                parts.push_back({&g, static_cast<size_t>(owner), b});
                if (!safe.Holds(b, kSlack)) {
                    std::ostringstream s;
                    s << where << PathOf(g) << " " << b << " leaves the safe area " << safe;
                    out.push_back(s.str());
                }
            }
            for (const Transform* ch : g.transform().children()) self(self, *ch->gameObject(), owner);
        };
        walk(walk, layer != nullptr ? *layer : *canvas_->gameObject(), -1);

        for (size_t i = 0; i < widgets.size(); ++i)
            for (size_t j = i + 1; j < widgets.size(); ++j) {
                const Box& a = widgets[i].box;
                const Box& b = widgets[j].box;
                if (a.Empty() || b.Empty() || !a.Overlaps(b, kSlack)) continue;
                if (a.Holds(b, kSlack) || b.Holds(a, kSlack)) continue;  // a layer of one widget on another
                if (widgets[i].cover != widgets[j].cover) continue;      // one is dimmed under the other
                std::ostringstream s;
                s << where << widgets[i].name << " " << a << " overlaps " << widgets[j].name << " " << b;
                out.push_back(s.str());
            }
        // Inside one widget, parts may sit on their ancestors or wholly on one another (a bar
        // on its track), but not run into each other (two labels side by side).
        auto related = [](const GameObject* a, const GameObject* b) {
            for (const Transform* t = &a->transform(); t != nullptr; t = t->parent())
                if (t->gameObject() == b) return true;
            for (const Transform* t = &b->transform(); t != nullptr; t = t->parent())
                if (t->gameObject() == a) return true;
            return false;
        };
        // Pictures may be drawn over one another on purpose (a swatch's beads, a lock on it);
        // only text and touch targets must keep clear.
        auto mustKeepClear = [](const GameObject* g) {
            return g->GetComponent<Label>() != nullptr || g->GetComponent<Button>() != nullptr;
        };
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const Part& a = parts[i];
                const Part& b = parts[j];
                if (a.widget != b.widget || !a.box.Overlaps(b.box, kSlack)) continue;
                if (!mustKeepClear(a.object) && !mustKeepClear(b.object)) continue;
                if (a.box.Holds(b.box, kSlack) || b.box.Holds(a.box, kSlack) || related(a.object, b.object))
                    continue;
                std::ostringstream s;
                s << where << PathOf(*a.object) << " " << a.box << " runs into " << PathOf(*b.object) << " "
                  << b.box;
                out.push_back(s.str());
            }
        return out;
    }

  private:
    Screen screen_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<PointerRouter> router_;
    Canvas* canvas_ = nullptr;
    PauseControl pause_;
    UiLayout ui_;
    float textFloor_ = 12.0f;
};

const GameObject* FindIn(Engine& engine, const std::string& name) {
    std::vector<const Transform*> stack;
    for (const GameObject* root : engine.roots()) stack.push_back(&root->transform());
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject()->name == name) return t->gameObject();
        for (const Transform* ch : t->children()) stack.push_back(ch);
    }
    return nullptr;
}

// How far right of the leaderboard's middle the leaderboard stage's arrow stands.
float ArrowFromBoard(Engine& engine) {
    const GameObject* arrow = FindIn(engine, "ArrowHead");
    const GameObject* board = FindIn(engine, "LeaderBoardPanel");
    if (arrow == nullptr || board == nullptr) return 1e9f;
    return arrow->transform().position().x - board->transform().position().x;
}

// One folder for the whole table, each run in a leaf of its own.
std::filesystem::path TempDir(const std::string& leaf) {
    static const test::TempFolder folder("coil-layout");
    return folder / leaf;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

class ScreenTableTest : public ::testing::TestWithParam<int> {};

TEST_P(ScreenTableTest, EveryScreenFitsEverySize) {
    const float textScale = static_cast<float>(GetParam()) / 100.0f;
    std::vector<std::string> problems;
    auto add = [&problems](std::vector<std::string> more) {
        problems.insert(problems.end(), more.begin(), more.end());
    };
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        {
            ScreenRun run(s, true, TempDir("played"), textScale);
            run.Run(0.2f);
            add(run.Check("start screen"));
            // Whatever the canvas keeps hidden for later (end screen, tutorial stages, other
            // screens), shown on its own.
            std::vector<GameObject*> hidden;
            for (Transform* ch : run.canvas().transform()->children())
                if (!ch->gameObject()->activeSelf()) hidden.push_back(ch->gameObject());
            for (GameObject* g : hidden) {
                g->SetActive(true);
                run.Run(0.1f);
                add(run.Check(g->name + " shown alone", g));
                g->SetActive(false);
            }

            GameObject* start = nullptr;
            std::vector<Button*> buttons;
            run.engine().FindObjectsOfType(buttons);
            for (Button* b : buttons)
                if (b->operation == "Activate" && b->targetType == "TapStart") start = b->gameObject();
            ASSERT_NE(start, nullptr);
            ASSERT_TRUE(start->GetComponent<Button>()->Tap());
            run.HoldKeys({0.0f, 1.0f});
            run.Run(1.0f);
            Player* player = run.engine().FindObjectOfType<Player>();
            ASSERT_NE(player, nullptr);
            ASSERT_TRUE(player->playerSnake) << "the player died before the HUD could be checked";
            add(run.Check("in the run"));
            player->playerSnake->Die(nullptr);
            run.HoldKeys({0.0f, 0.0f});
            run.Run(4.0f);
            add(run.Check("end screen"));
        }
        float arrowFromBoard = 0.0f;
        {
            ScreenRun run(s, false, TempDir("fresh"), textScale);
            run.Run(0.2f);
            add(run.Check("tutorial, first stage"));
            // The leaderboard stage comes after the rivals' one, which needs a bot in view:
            // leave the food stage and call it by its name.
            MonoTutorial* tutorial = run.engine().FindObjectOfType<MonoTutorial>();
            ASSERT_NE(tutorial, nullptr);
            tutorial->ClickFood();
            ASSERT_TRUE(tutorial->CallOperation("LeaderboardStage"));
            run.Run(0.1f);
            add(run.Check("tutorial, leaderboard stage"));
            arrowFromBoard = ArrowFromBoard(run.engine());
        }
        // Left-handed: the corner controls change sides, and everything still fits.
        for (const bool tutorialDone : {true, false}) {
            ScreenRun run(s, tutorialDone, TempDir("left"), textScale, true);
            run.Run(0.2f);
            const std::string hand = tutorialDone ? "left-handed, " : "left-handed tutorial, ";
            const GameObject* board = FindIn(run.engine(), "LeaderBoardPanel");
            ASSERT_NE(board, nullptr);
            const float middle = run.logical().x * 0.5f;
            EXPECT_LT(board->transform().position().x, middle) << "the leaderboard moves to the left";
            EXPECT_GT(run.pauseButton().x, middle) << "the pause button moves to the right";
            if (tutorialDone) {
                add(run.Check(hand + "start screen"));
                run.engine().FindObjectOfType<TapStart>()->Activate();
                run.HoldKeys({0.0f, 1.0f});
                run.Run(1.0f);
                add(run.Check(hand + "in the run"));
                continue;
            }
            MonoTutorial* tutorial = run.engine().FindObjectOfType<MonoTutorial>();
            tutorial->ClickFood();
            ASSERT_TRUE(tutorial->CallOperation("LeaderboardStage"));
            run.Run(0.1f);
            add(run.Check(hand + "leaderboard stage"));
            // The stage's arrow points at the leaderboard from the other side, as it does right-handed.
            EXPECT_NEAR(ArrowFromBoard(run.engine()), -arrowFromBoard, 1.0f);
        }
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << Join(problems);
}

// Back from the biggest text, every element stands and every text reads as it did: the setting
// changes at once, in the middle of a game, and must leave nothing behind.
TEST(ScreenTableTest, BackTo100PercentEverythingIsAsAuthored) {
    ScreenRun run(kScreens[1], true, TempDir("back"), 1.0f);
    run.Run(0.2f);
    // One line per element: its place, its scale if it grows with the text, and its text's size.
    auto snapshot = [&] {
        std::vector<std::string> out;
        std::vector<const Transform*> stack{run.canvas().transform()};
        while (!stack.empty()) {
            const Transform* t = stack.back();
            stack.pop_back();
            std::ostringstream line;
            const Vec3 p = t->localPosition(), k = t->localScale();
            line << PathOf(*t->gameObject()) << " at " << p.x << ", " << p.y;
            // The text size scales only what grows with it; other scales pulse on their own.
            if (t->gameObject()->GetComponent<TextGrow>() != nullptr)
                line << " scaled " << k.x << ", " << k.y;
            if (const Label* l = t->gameObject()->GetComponent<Label>()) line << " text " << l->fontSize;
            out.push_back(line.str());
            for (const Transform* ch : t->children()) stack.push_back(ch);
        }
        return out;
    };
    const std::vector<std::string> before = snapshot();
    for (const float scale : {1.5f, 1.25f, 1.0f}) {
        run.engine().textScale = scale;
        run.Run(0.1f);
    }
    const std::vector<std::string> after = snapshot();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]);
}

// The text sizes the settings screen offers, in per cent.
INSTANTIATE_TEST_SUITE_P(TextSizes, ScreenTableTest, ::testing::Values(100, 125, 150));

}  // namespace
}  // namespace coil
