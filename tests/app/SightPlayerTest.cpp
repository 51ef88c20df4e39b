// The player by sight on the shipped scene, looking at a 390 x 844 phone: what it cannot see
// (beyond the screen's edge, under a HUD panel) never draws it, and a seed plays the same run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/HostDriver.h"
#include "app/Session.h"
#include "flow/Player.h"
#include "food/Food.h"
#include "food/FoodRegistry.h"
#include "game/Autopilot.h"
#include "hud/LeaderBoard.h"
#include "platform/camera/Camera.h"
#include "platform/core/DetMath.h"
#include "platform/ui/UiRect.h"
#include "snake/Snake.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;

class SightGame {
  public:
    SightGame() {
        std::ofstream(folder_ / "settings.json") << R"({"version":1,"values":{"tutorialCompleted":1}})";
        Options o;
        o.seed = 4;
        o.workers = 1;
        o.dataFile = std::string(COIL_ASSET_DIR) + "/game.json";
        session_ = std::make_unique<Session>(o, folder_.Path());
        engine().log = [](const std::string&) {};
        host_ = std::make_unique<HostDriver>(*session_);
        constexpr float r = SightPlayer::kPhonePixelRatio;
        host_->Fit(ScreenMetrics{{SightPlayer::kPhoneWidthCss * r, SightPlayer::kPhoneHeightCss * r}, r, {}},
                   UiFloors::PhonePage());
        pilot = std::make_unique<Autopilot>(engine(), PilotKind::Sight);
        pilot->sight().pause = &host_->pause();
        host_->beforeFrame = [this] { pilot->BeforeFrame(); };
    }
    ~SightGame() {
        host_.reset();
        pilot.reset();
        session_.reset();
    }
    Engine& engine() { return session_->engine(); }
    Snake* PlayerSnake() {
        Player* p = engine().FindObjectOfType<Player>();
        return p != nullptr ? p->playerSnake.get() : nullptr;
    }
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) host_->Step();
    }
    // Where the ray through a screen point (UI pixels from the bottom-left) meets the
    // horizontal plane at height y.
    Vec3 GroundUnder(Vec2 screen, float y) {
        const Camera& cam = *Camera::main(engine());
        const float tanHalf = det::Tan(cam.verticalFieldOfView() * 0.5f * kDegToRad);
        const Vec2 size = engine().screenSize;
        const Vec3 local((screen.x / size.x * 2.0f - 1.0f) * tanHalf * cam.aspect(),
                         (screen.y / size.y * 2.0f - 1.0f) * tanHalf, 1.0f);
        const Vec3 dir = cam.transform()->rotation() * local;
        const Vec3 eye = cam.transform()->position();
        return eye + dir * ((y - eye.y) / dir.y);
    }
    // Every food item but the ones given is put far off in a corner no camera shows.
    void OnlyFoodAt(const std::vector<Vec3>& spots) {
        size_t i = 0;
        for (const Ref<Food>& f : FoodRegistry::Of(engine()).existing) {
            if (!f) continue;
            f->transform()->SetPosition(i < spots.size() ? spots[i] : Vec3(1000, 0, 1000));
            ++i;
        }
    }

    std::unique_ptr<Autopilot> pilot;

  private:
    test::TempFolder folder_{"coil-sight-test"};
    std::unique_ptr<Session> session_;
    std::unique_ptr<HostDriver> host_;
};

// A food item nearer than the one in view, but just past the screen's left edge or under the
// leaderboard's panel, does not turn it; in plain view the same nearer item does.
TEST(SightPlayer, GoesForTheNearestFoodItCanSeeOnly) {
    SightGame game;
    game.Play(60);
    Snake* snake = game.PlayerSnake();
    ASSERT_NE(snake, nullptr);
    ASSERT_TRUE(snake->head);
    const Vec3 h = snake->head->position();
    const Vec2 screen = game.engine().screenSize;
    ASSERT_GT(screen.y, screen.x) << "a portrait phone";

    const LeaderBoard* board = game.engine().FindObjectOfType<LeaderBoard>();
    ASSERT_NE(board, nullptr);
    const UiRect* panel = board->gameObject()->GetComponent<UiRect>();
    ASSERT_NE(panel, nullptr);

    struct Case {
        const char* what;
        Vec2 hiddenAt;  // screen point of the nearer item
        bool seen;
    };
    const float midY = game.engine().screenSize.y * 0.5f;
    const Case cases[] = {
        {"two pixels past the left edge", {-2.0f, midY}, false},
        {"under the leaderboard panel", panel->center() - panel->scaledSize() * 0.5f + Vec2(4.0f), false},
        {"two pixels inside the left edge", {2.0f, midY}, true},
    };
    for (const Case& c : cases) {
        const Vec3 near = game.GroundUnder(c.hiddenAt, h.y);
        const float nearDist = glm::length(Vec3(near.x - h.x, 0, near.z - h.z));
        // The one in view, farther off than the other: across the screen from it and a little
        // higher, or low on the screen.
        Vec3 far(0.0f);
        bool found = false;
        for (const Vec2 at : {Vec2(screen.x - c.hiddenAt.x, c.hiddenAt.y + 30.0f), Vec2(0.5f, 0.1f) * screen,
                              Vec2(0.3f, 0.1f) * screen}) {
            far = game.GroundUnder(at, h.y);
            found = game.pilot->sight().Sees(far) &&
                    glm::length(Vec3(far.x - h.x, 0, far.z - h.z)) > nearDist + 0.5f;
            if (found) break;
        }
        ASSERT_TRUE(found) << c.what << ": the fixture finds a farther spot in view";
        EXPECT_EQ(game.pilot->sight().Sees(near), c.seen) << c.what;

        game.OnlyFoodAt({near, far});
        game.pilot->sight().Reset();
        const Vec2 dir = game.pilot->sight().Steer(*snake);
        const Vec3 wanted =
            glm::normalize(Vec3((c.seen ? near : far).x - h.x, 0, (c.seen ? near : far).z - h.z));
        EXPECT_GT(dir.x * wanted.x + dir.y * wanted.z, 0.999f) << c.what;
    }
}

std::string RunGame(const std::string& args) {
    const std::string cmd = std::string(COIL_BINARY) + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return {};
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    return out;
}

std::string LastLine(const std::string& out) {
    const size_t end = out.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    const size_t start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1,
                      end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The same seed, the same run, in another process; and another seed, another run.
TEST(SightPlayer, ASeedPlaysTheSameRunEveryTime) {
    const std::string a =
        LastLine(RunGame("--headless --until-death --player sight --seed 5 --seconds 40 --snakes 8"));
    const std::string b =
        LastLine(RunGame("--headless --until-death --player sight --seed 5 --seconds 40 --snakes 8"));
    const std::string c =
        LastLine(RunGame("--headless --until-death --player sight --seed 6 --seconds 40 --snakes 8"));
    ASSERT_EQ(a.rfind("run: seed 5 lived ", 0), 0u) << a;
    EXPECT_EQ(a, b);
    EXPECT_NE(a.substr(a.find(" lived ")), c.substr(c.find(" lived "))) << "seed 6 played seed 5's run";
}

}  // namespace
}  // namespace coil
