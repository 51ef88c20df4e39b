// The shipped arena as a player meets it: wall rims that light up as the head comes near, a
// camera that widens its view as the snake grows, remains in the dead snake's colour, and the
// reference player that the arena is measured with.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Session.h"
#include "bots/Bot.h"
#include "bots/BotsOptimizer.h"
#include "bots/LiveBots.h"
#include "flow/FollowZoom.h"
#include "flow/Player.h"
#include "food/Food.h"
#include "food/FoodManager.h"
#include "food/FoodRegistry.h"
#include "game/Autopilot.h"
#include "grid/GridElement.h"
#include "match/Grid.h"
#include "match/Match.h"
#include "platform/camera/PositionConstraint.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Joystick.h"
#include "snake/Snake.h"
#include "snake/WallGlow.h"
#include "support/TempFolder.h"

namespace coil {
namespace {

namespace fs = std::filesystem;

// The shipped scene past its tutorial, with the player's run started.
class Arena {
  public:
    // Builds a repeatable game: a fixed seed, one worker and a settings file that marks the
    // tutorial as done. The file is written before the session is created on that folder.
    Arena() {
        std::ofstream(folder_ / "settings.json") << R"({"version":1,"values":{"tutorialCompleted":1}})";
        Options o;
        o.seed = 3;
        o.workers = 1;
        o.dataFile = std::string(COIL_ASSET_DIR) + "/game.json";
        session_ = std::make_unique<Session>(o, folder_.Path());
        engine().log = [](const std::string&) {};
        Autopilot pilot(engine());
        // The pilot starts the run within five frames or the snake stays null, which the tests
        // check for first. It is gone after this, so later frames run without steering from it.
        for (int i = 0; i < 5 && PlayerSnake() == nullptr; ++i) {
            pilot.BeforeFrame();
            Frame();
        }
    }
    // The session goes before the folder it was given.
    ~Arena() { session_.reset(); }
    Engine& engine() { return session_->engine(); }
    void Frame(int n = 1) {
        // Every frame lasts one fixed step, so a frame count stands for the same stretch of game
        // time in each run.
        for (int i = 0; i < n; ++i) engine().Frame(engine().time().fixedDeltaTime);
    }
    Snake* PlayerSnake() {
        Player* p = engine().FindObjectOfType<Player>();
        return p != nullptr ? p->playerSnake.get() : nullptr;
    }
    // Puts the head `distance` in front of the named wall's inner face, running along it.
    void HeadBeside(const std::string& wallName, float distance) {
        // The caller must have checked that the player's snake exists. A failed assertion below
        // leaves this helper only, not the test that called it.
        Snake* s = PlayerSnake();
        const WallGlow* rim = Rim(wallName);
        ASSERT_NE(rim, nullptr);
        const float face = rim->transform()->parent()->position().z;  // north or south wall
        // The sign of z tells which way is inwards, and 0.5 steps from the wall's centre to its
        // face. A wall at z = -20 with distance 4 puts the head at -15.5.
        const float z = face > 0 ? face - 0.5f - distance : face + 0.5f + distance;
        s->head->SetPosition(Vec3(0.0f, 0.0f, z));
        s->head->SetRotation(FromEuler(0.0f, 90.0f, 0.0f));
        // The target lies far along x at the same z, so the snake runs parallel to the wall and
        // its distance holds while frames pass.
        s->targetPoint = Vec3(100.0f, 0.0f, z);
    }
    // Matches the name of the rim's parent, the wall, not of the rim itself; null when no wall has
    // that name.
    WallGlow* Rim(const std::string& wallName) {
        std::vector<WallGlow*> rims;
        engine().FindObjectsOfType(rims);
        for (WallGlow* r : rims)
            if (r->transform()->parent()->gameObject()->name == wallName) return r;
        return nullptr;
    }

  private:
    test::TempFolder folder_{"coil-arena-test"};
    std::unique_ptr<Session> session_;
};

// Takes the south rim through partial glow, full glow and back to rest, with the north rim as the
// control that must not change.
TEST(ArenaContent, TheRimNearestThePlayersHeadGlowsAndFadesAgain) {
    Arena a;
    Snake* s = a.PlayerSnake();
    ASSERT_NE(s, nullptr);
    WallGlow* south = a.Rim("WallSouth");
    WallGlow* north = a.Rim("WallNorth");
    ASSERT_NE(south, nullptr);
    ASSERT_NE(north, nullptr);
    MeshRenderer* southLook = south->gameObject()->GetComponent<MeshRenderer>();
    // Taken from the north rim but compared with the south one at the end, so both walls must
    // share one resting colour.
    const Color rest = north->gameObject()->GetComponent<MeshRenderer>()->color;

    a.HeadBeside("WallSouth", 4.0f);  // between the start and the full glow
    a.Frame(40);
    const float part = south->glow();
    EXPECT_GT(part, 0.05f);
    EXPECT_LT(part, 0.95f);
    // Half the full distance plus 0.3 is inside the full-glow range as long as fullDistance is
    // above 0.6.
    a.HeadBeside("WallSouth", south->fullDistance * 0.5f + 0.3f);
    a.Frame(30);
    EXPECT_NEAR(south->glow(), 1.0f, 1e-3f);
    EXPECT_NEAR(southLook->color.r, south->glowColor.r, 1e-2f);
    EXPECT_NEAR(southLook->color.g, south->glowColor.g, 1e-2f);
    EXPECT_EQ(north->glow(), 0.0f) << "the far wall stays at rest";
    EXPECT_EQ(north->gameObject()->GetComponent<MeshRenderer>()->color, rest);

    a.HeadBeside("WallSouth", 30.0f);
    // Fading runs at a third of the lighting rate: from full glow it takes about 2.3 seconds to
    // come within 1e-4 of zero, where it snaps. The exact comparisons below need that snap.
    a.Frame(150);
    EXPECT_EQ(south->glow(), 0.0f) << "back to rest once the head is away";
    EXPECT_EQ(southLook->color, rest);
}

// Checks the zoom curve by itself first, then the eased factor and the camera offset that follow
// it, and last that death freezes the view.
TEST(ArenaContent, TheCameraWidensWithLengthWithinItsCapAndHoldsAfterDeath) {
    Arena a;
    Snake* s = a.PlayerSnake();
    ASSERT_NE(s, nullptr);
    FollowZoom* zoom = a.engine().FindObjectOfType<FollowZoom>();
    ASSERT_NE(zoom, nullptr);
    PositionConstraint* follow = zoom->gameObject()->GetComponent<PositionConstraint>();
    a.Frame();
    EXPECT_NEAR(zoom->factor(), 1.0f, 0.01f) << "a new snake sees as the scene sets it";
    // Dividing by the current factor gives the offset at factor 1, which the wide view is measured
    // against later.
    const Vec3 base = follow->translationOffset / zoom->factor();

    // The curve: never closer than the scene's view, wider with length, capped.
    EXPECT_FLOAT_EQ(zoom->TargetFactor(10), 1.0f);
    EXPECT_GT(zoom->TargetFactor(300), 1.1f);
    EXPECT_GT(zoom->TargetFactor(900), zoom->TargetFactor(300));
    EXPECT_GT(zoom->TargetFactor(900), 1.5f) << "a long snake sees around itself";
    // A length near the top of the int range must still land on the cap.
    EXPECT_FLOAT_EQ(zoom->TargetFactor(2000000000), zoom->maxFactor);

    s->SetScore(900);
    a.Frame(3);
    // Three frames are enough to leave 1 but not to reach the target.
    const float early = zoom->factor();
    EXPECT_GT(early, 1.0f);
    EXPECT_LT(early, zoom->TargetFactor(900)) << "eased, not cut";
    a.Frame(400);
    EXPECT_NEAR(zoom->factor(), zoom->TargetFactor(s->score), 0.01f) << "it eats on meanwhile";
    const Vec3 wide = follow->translationOffset;
    EXPECT_NEAR(glm::length(wide), glm::length(base) * zoom->factor(), 1e-3f);
    // The dot product of two unit vectors is 1 only when they point the same way, so the offset
    // may grow but not turn.
    EXPECT_NEAR(glm::dot(glm::normalize(wide), glm::normalize(base)), 1.0f, 1e-5f)
        << "same angle, further out";

    s->Die(nullptr);
    a.Frame(10);
    // Compared exactly: after the death even a small drift of the offset counts as a failure.
    EXPECT_EQ(follow->translationOffset, wide) << "the view holds where the snake died";
}

TEST(ArenaContent, RemainsWearTheDeadSnakesColour) {
    Arena a;
    std::vector<Snake*> victims;
    // Gathered before any snake dies, so the walk over the bots is over by then.
    for (Bot* b : LiveBots::Of(a.engine()).Bots)
        if (b->HasSnake()) victims.push_back(b->snakeInstance.get());
    ASSERT_GE(victims.size(), 2u);
    for (Snake* s : victims) {
        const Color skin = s->bodyParts[0]->gameObject()->GetComponent<MeshRenderer>()->color;
        // No frame runs between this count and the death, so the entries from here on are taken as
        // this snake's remains.
        const size_t before = FoodRegistry::Of(a.engine()).existing.size();
        s->Die(nullptr);
        const auto& foods = FoodRegistry::Of(a.engine()).existing;
        ASSERT_GT(foods.size(), before);
        for (size_t i = before; i < foods.size(); ++i) {
            const Color c = foods[i]->gameObject()->GetComponent<MeshRenderer>()->color;
            // Lighter than the skin, in the skin's own hue: the channels keep their order.
            EXPECT_GE(c.r, skin.r);
            EXPECT_GE(c.g, skin.g);
            EXPECT_GE(c.b, skin.b);
            // Comparing red with green and green with blue catches a change of hue that the
            // brightness checks would let through.
            EXPECT_EQ(c.r > c.g, skin.r > skin.g);
            EXPECT_EQ(c.g > c.b, skin.g > skin.b);
            // Pure white would sum to 3.
            EXPECT_LT(c.r + c.g + c.b, 2.9f) << "not washed out to white";
        }
        a.Frame();
    }
}

// The yardstick of the survival table: it must keep heading for the nearest food even with a
// body right beside its head, where the autopilot turns away.
TEST(ArenaContent, TheReferencePlayerHeadsForTheNearestFoodWhateverIsInTheWay) {
    Arena a;
    Snake* s = a.PlayerSnake();
    ASSERT_NE(s, nullptr);
    const Vec3 h = s->head->position();
    Vec3 nearest(0.0f);
    float best = 1e30f;
    for (const Ref<Food>& f : FoodRegistry::Of(a.engine()).existing) {
        const Vec3 d = f->transform()->position() - h;
        // Squared distance on the ground plane orders the foods just as the true distance does, so
        // no root is needed.
        if (d.x * d.x + d.z * d.z < best) {
            best = d.x * d.x + d.z * d.z;
            nearest = Vec3(d.x, 0.0f, d.z);
        }
    }
    // Unit length, so its x and z can be compared directly with the stick's horizontal and
    // vertical axes.
    const Vec3 toFood = glm::normalize(nearest);
    // A bot's body laid across the way to that food, a unit from the head.
    Snake* bot = nullptr;
    for (Bot* b : LiveBots::Of(a.engine()).Bots)
        if (b->HasSnake()) bot = b->snakeInstance.get();
    ASSERT_NE(bot, nullptr);
    // At right angles to the way to the food: the dot product of the two is zero.
    const Vec3 side(-toFood.z, 0.0f, toFood.x);
    for (size_t i = 0; i < 6; ++i) {
        GridElement* e = bot->bodyParts[i]->gameObject()->GetComponent<GridElement>();
        // Six parts 0.45 apart, centred on the line to the food: the offsets run from -1.125 to
        // 1.125, a row 2.25 long across the way.
        const Vec3 p = h + toFood * 1.0f + side * (0.45f * (static_cast<float>(i) - 2.5f));
        e->transform()->SetPosition(p);
        // Transform and grid both get the new position, so they agree before either pilot looks at
        // the scene.
        Match::Of(a.engine()).grid.Move(*e, p);
    }
    Joystick* stick = Joystick::Active(a.engine());
    ASSERT_NE(stick, nullptr);

    // No engine frame runs after the body is placed, so both pilots judge the same scene and the
    // stick shows just what each one set.
    Autopilot(a.engine(), PilotKind::Food).BeforeFrame();
    EXPECT_NEAR(stick->horizontal(), toFood.x, 1e-4f);
    EXPECT_NEAR(stick->vertical(), toFood.z, 1e-4f);
    Autopilot(a.engine(), PilotKind::Autopilot).BeforeFrame();
    // For a stick at full length, 0.9 is the cosine of about 26 degrees, so the autopilot has to
    // steer at least that far off the food.
    EXPECT_LT(stick->horizontal() * toFood.x + stick->vertical() * toFood.z, 0.9f)
        << "the autopilot does turn away, so the body is in the way";
}

}  // namespace
}  // namespace coil
