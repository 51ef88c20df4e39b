// Every HUD text against what is drawn behind it, in every state a player meets: the colours
// the frame actually uses, panels and scrims blended in drawing order over the world, which
// may be anything from black to white. Each text needs a contrast ratio of at least 4.5:1
// (relative luminance of sRGB colours) wherever a world colour may show through. Texts under
// a modal screen's scrim (paused, settings, a tutorial stage) belong to the dimmed game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/HostDriver.h"
#include "app/Options.h"
#include "app/Session.h"
#include "app/SettingsScreen.h"
#include "flow/Player.h"
#include "flow/TapStart.h"
#include "hud/MonoTutorial.h"
#include "platform/core/Engine.h"
#include "platform/ui/TextMetrics.h"
#include "snake/Snake.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

// Turns one sRGB channel in 0 to 1 into linear light, since luminance can only be summed from
// linear values. Mid grey 0.5 is above the threshold, so it takes the power curve and comes out
// near 0.214.
float Linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored: blend a translucent
// colour with Over before passing it in.
float Luminance(const Color& c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

// The order of the arguments doesn't matter. The 0.05 terms keep black from dividing by zero:
// black against white is 1.05 / 0.05 = 21, and equal colours give 1.
float Ratio(const Color& a, const Color& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Treats `under` as opaque and returns an opaque colour, so calls can be chained from the back of
// the frame to the front. It mixes the sRGB values as they are: black at alpha 0.5 over white
// gives 0.5.
Color Over(const Color& top, const Color& under) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

// The fill is measured from the left edge: a bar 100 wide with fillAmount 0.25 covers only its
// left 25. A circle is tested as an ellipse fitted to the size, with a tiny minimum half size
// against division by zero. Other triangles and rings count as covering nothing, so their colour
// never enters the blend.
bool Covers(const UiRectItem& r, Vec2 p) {
    const Vec2 half = glm::abs(r.size) * 0.5f;
    const float left = r.position.x - half.x;
    const float right = left + 2.0f * half.x * std::clamp(r.fillAmount, 0.0f, 1.0f);
    if (p.x < left || p.x > right || std::fabs(p.y - r.position.y) > half.y) return false;
    if (r.circle) return glm::length((p - r.position) / glm::max(half, Vec2(1e-3f))) <= 1.0f;
    return !r.triangle && r.ring <= 0.0f;
}

struct Found {
    std::string text;
    float ratio;
};

// The lowest ratio of each text of the frame, over points across the text and world greys.
std::vector<Found> Contrasts(const DrawList& list) {
    std::vector<Found> out;
    const TextMetrics& metrics = TextMetrics::Default();
    for (size_t i = 0; i < list.ui.size(); ++i) {
        if (!list.ui[i].isText) continue;
        const UiTextItem& t = list.ui[i].text;
        if (t.text.empty() || t.color.a <= 0.0f) continue;
        const int lines = 1 + static_cast<int>(std::count(t.text.begin(), t.text.end(), '\n'));
        const Vec2 size(metrics.Width(t.text, t.pixelHeight), metrics.BlockHeight(lines, t.pixelHeight));
        Vec2 centre = t.position;
        // A left-aligned text has its position at its left edge and a right-aligned one at its
        // right edge, so half the width leads to the middle that the sampling starts from.
        if (t.align == TextAlign::Left) centre.x += size.x * 0.5f;
        if (t.align == TextAlign::Right) centre.x -= size.x * 0.5f;
        // A text that a modal screen's scrim covers is dimmed on purpose: what counts is the
        // screen on top.
        bool dimmed = false;
        // The list is in drawing order, so items after i lie on top of the text. One that covers
        // the text's centre with alpha of at least 0.5 counts as a scrim; fainter ones are blended
        // in below as veils.
        for (size_t j = i + 1; j < list.ui.size(); ++j)
            dimmed = dimmed || (!list.ui[j].isText && list.ui[j].rect.color.a >= 0.5f &&
                                Covers(list.ui[j].rect, centre));
        if (dimmed) continue;
        float worst = 1e9f;
        // Offsets are fractions of the text's size, so the centre and four inner points are
        // sampled, each over three world greys: 15 samples, of which the lowest ratio is kept.
        for (const Vec2 at :
             {Vec2(0, 0), Vec2(-0.4f, -0.3f), Vec2(0.4f, -0.3f), Vec2(-0.4f, 0.3f), Vec2(0.4f, 0.3f)})
            for (const float world : {0.0f, 0.5f, 1.0f}) {
                const Vec2 p = centre + at * size;
                Color behind{world, world, world, 1};
                for (size_t j = 0; j < i; ++j)
                    if (!list.ui[j].isText && Covers(list.ui[j].rect, p))
                        behind = Over(list.ui[j].rect.color, behind);
                // Translucent ink is judged as it appears, already mixed with what lies behind it.
                Color ink = Over(t.color, behind);
                // A veil drawn over the text (a highlight) fades both.
                for (size_t j = i + 1; j < list.ui.size(); ++j)
                    if (!list.ui[j].isText && Covers(list.ui[j].rect, p)) {
                        // Ink and background get the same veil, which pulls them together: white
                        // on black under a white veil of alpha 0.4 drops from 21 to about 5.7.
                        ink = Over(list.ui[j].rect.color, ink);
                        behind = Over(list.ui[j].rect.color, behind);
                    }
                worst = std::min(worst, Ratio(ink, behind));
            }
        out.push_back({t.text, worst});
    }
    return out;
}

// `pixels` are device pixels and `ratio` is device pixels per CSS pixel: 1170 / 3 = 390 CSS pixels
// wide.
struct ContrastScreen {
    const char* name;
    Vec2 pixels;
    float ratio;
    bool phone;
};

class Game {
  public:
    Game(const ContrastScreen& s, bool tutorialDone, bool leftHanded, const std::filesystem::path& dir) {
        // Tests reuse the same folder for several games, so it is emptied first; otherwise files
        // from an earlier game could carry over into this one.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Options o;
        o.seed = 3;
        o.workers = 1;
        session_ = std::make_unique<Session>(o, dir);
        if (tutorialDone) session_->settings().SetInt("tutorialCompleted", 1);
        host_ = std::make_unique<HostDriver>(*session_);
        if (leftHanded) host_->settingsScreen().SetLeftHanded(true);
        ScreenMetrics m;
        m.pixels = s.pixels;
        m.pixelsPerCss = s.ratio;
        host_->Fit(m, s.phone ? UiFloors::PhonePage() : UiFloors::DesktopWindow());
    }
    ~Game() { session_->engine().time().timeScale = 1; }

    Engine& engine() { return session_->engine(); }
    HostDriver& host() { return *host_; }
    void Run(float seconds) {
        // Counts steps of 0.02 s. Adding 0.5 rounds to the nearest step, so a quotient just under
        // 10 still gives 10.
        for (int i = 0, n = static_cast<int>(seconds / 0.02f + 0.5f); i < n; ++i) host_->Step();
    }
    std::vector<Found> Look() {
        DrawList list;
        host_->BuildFrame(list, false);
        return Contrasts(list);
    }

  private:
    // The host is built on the session, so it is declared after it: members are destroyed in
    // reverse order, and the host goes first.
    std::unique_ptr<Session> session_;
    std::unique_ptr<HostDriver> host_;
};

TEST(ContrastTest, EveryHudTextStandsOutFromWhatIsBehindIt) {
    const ContrastScreen screens[] = {
        {"390x844@3", {1170, 2532}, 3.0f, true},
        {"844x390@3", {2532, 1170}, 3.0f, true},
        {"1280x720", {1280, 720}, 1.0f, false},
    };
    const test::TempFolder dir("coil-contrast");
    std::vector<std::string> problems;
    int texts = 0;
    for (const ContrastScreen& s : screens)
        for (const bool leftHanded : {false, true}) {
            const std::string where = std::string(s.name) + (leftHanded ? " left-handed" : "") + ", ";
            // Failures are gathered instead of asserted, so one run reports every weak text with
            // its screen, hand and state.
            auto look = [&](Game& g, const std::string& state) {
                for (const Found& f : g.Look()) {
                    ++texts;
                    if (f.ratio < 4.5f) {
                        std::ostringstream line;
                        line << where << state << ": \"" << f.text << "\" " << f.ratio << ":1";
                        problems.push_back(line.str());
                    }
                }
            };
            {
                // The inner block destroys the tutorial game before the played one is created.
                Game g(s, false, leftHanded, dir / "fresh");
                g.Run(0.2f);
                look(g, "tutorial, food stage");
                MonoTutorial* tutorial = g.engine().FindObjectOfType<MonoTutorial>();
                ASSERT_NE(tutorial, nullptr);
                tutorial->ClickFood();
                tutorial->LeaderboardStage();
                g.Run(0.1f);
                look(g, "tutorial, leaderboard stage");
            }
            Game g(s, true, leftHanded, dir / "played");
            g.Run(0.2f);
            look(g, "start screen");
            g.host().settingsScreen().Open();
            look(g, "settings");
            g.host().settingsScreen().Close();
            g.engine().FindObjectOfType<TapStart>()->Activate();
            g.Run(1.0f);
            Player* player = g.engine().FindObjectOfType<Player>();
            // Die is called through playerSnake further down, so the test stops here if the snake
            // is already gone.
            ASSERT_TRUE(player != nullptr && player->playerSnake);
            look(g, "in the run");
            g.host().pause().Pause(PauseControl::Reason::Player);
            look(g, "paused");
            g.host().pause().Resume();
            player->playerSnake->Die(nullptr);
            g.Run(3.0f);
            look(g, "end screen");
        }
    // Without this, frames with no text at all would pass.
    EXPECT_GT(texts, 0);
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << problems.size() << " texts below 4.5:1:\n" << all;
}

}  // namespace
}  // namespace coil
