// Drawing between fixed steps: at any display rate a steadily moving object advances evenly on
// screen, and what jumps (a relocation, a new object, a move outside a frame) is drawn where it
// lands, never smeared along the way.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/host/StepClock.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneView.h"

namespace coil {
namespace {

constexpr float kStep = 0.02f;

// Moves along x at a steady speed in fixed steps; `jumpAt` steps in, it jumps far ahead once.
struct Mover : ComponentT<Mover> {
    static constexpr const char* kTypeName = "Mover";
    float speed = 5.0f;
    long jumpAt = -1;
    long steps = 0;
    void FixedUpdate() override {
        Vec3 p = transform()->position();
        p.x += speed * engine().time().fixedDeltaTime;
        if (++steps == jumpAt) p.x += 40.0f;
        transform()->SetPosition(p);
    }
};

struct MovingScene {
    MovingScene() {
        engine.time().fixedDeltaTime = kStep;
        GameObject* g = engine.CreateGameObject("Mover");
        g->AddComponent<MeshRenderer>();
        mover = g->AddComponent<Mover>();
    }
    ~MovingScene() { engine.DestroyAllNow(); }

    // Runs the due steps, as the host does, and returns where the sphere is drawn.
    Vec3 Display(double realSeconds) {
        const int due = clock.Add(realSeconds);
        for (int i = 0; i < due; ++i) engine.Frame(kStep);
        return Drawn();
    }
    Vec3 Drawn() {
        BuildDrawList(engine, list, clock.Alpha());
        EXPECT_EQ(list.spheres.size(), 1u);
        return list.spheres.empty() ? Vec3(0.0f) : list.spheres[0].center;
    }

    Engine engine;
    StepClock clock{kStep};
    DrawList list;
    Mover* mover = nullptr;
};

TEST(Interpolation, SteadyMotionAdvancesEvenlyAtEveryDisplayRate) {
    struct Rate {
        const char* name;
        double hz;  // 0: uneven frame times
    };
    for (const Rate rate :
         {Rate{"30 Hz", 30}, Rate{"60 Hz", 60}, Rate{"90 Hz", 90}, Rate{"144 Hz", 144}, Rate{"uneven", 0}}) {
        SCOPED_TRACE(rate.name);
        MovingScene fresh;
        std::mt19937 gen(7);
        std::uniform_real_distribution<double> uneven(0.005, 0.045);
        for (int i = 0; i < 10; ++i) fresh.Display(1.0 / 60);  // under way
        std::vector<double> speeds;
        Vec3 last = fresh.Display(1.0 / 60);
        for (int i = 0; i < 200; ++i) {
            const double dt = rate.hz > 0 ? 1.0 / rate.hz : uneven(gen);
            const Vec3 now = fresh.Display(dt);
            speeds.push_back((now.x - last.x) / dt);  // per second, so uneven frames compare too
            last = now;
        }
        double mean = 0;
        for (double s : speeds) mean += s;
        mean /= static_cast<double>(speeds.size());
        EXPECT_NEAR(mean, 5.0, 0.05);
        for (double s : speeds) ASSERT_NEAR(s, mean, 0.05 * mean);
    }
}

TEST(Interpolation, AJumpIsDrawnWhereItLandsAndStillsDrawAsTheyStand) {
    MovingScene scene;
    Mover* mover = scene.mover;
    const auto Display = [&](double dt) { return scene.Display(dt); };
    const auto Drawn = [&] { return scene.Drawn(); };
    mover->jumpAt = 5;
    for (int i = 0; i < 4; ++i) Display(kStep);
    Display(kStep * 1.5);  // the jump's step, drawn half way to the next
    EXPECT_FLOAT_EQ(Drawn().x, mover->transform()->position().x);

    // Stood still in the last frame: drawn as it stands whatever the fraction.
    mover->speed = 0;
    mover->jumpAt = -1;
    Display(kStep);
    const Vec3 still = mover->transform()->position();
    Display(kStep * 0.25);
    EXPECT_EQ(Drawn(), still);

    // Moved by the host between frames (a scene set-up, a respawn): no smear either.
    mover->transform()->SetPosition(still + Vec3(0.5f, 0, 0));
    EXPECT_EQ(Drawn(), still + Vec3(0.5f, 0, 0));
}

// Made during a frame at its spot: its first drawing is there, not on the way from the origin.
struct Spawner : ComponentT<Spawner> {
    static constexpr const char* kTypeName = "Spawner";
    GameObject* made = nullptr;
    void FixedUpdate() override {
        if (made != nullptr) return;
        made = engine().CreateGameObject("Made");
        made->AddComponent<MeshRenderer>();
        made->transform().SetPosition({0.3f, 0, 0.4f});
    }
};

TEST(Interpolation, ANewObjectIsDrawnAtItsSpot) {
    Engine engine;
    engine.time().fixedDeltaTime = kStep;
    Spawner* spawner = engine.CreateGameObject("Spawner")->AddComponent<Spawner>();
    engine.Frame(kStep);
    ASSERT_NE(spawner->made, nullptr);
    DrawList list;
    BuildDrawList(engine, list, 0.5f);
    ASSERT_EQ(list.spheres.size(), 1u);
    EXPECT_EQ(list.spheres[0].center, Vec3(0.3f, 0, 0.4f));
    engine.DestroyAllNow();
}

TEST(StepClock, RunsWholeStepsAndDropsLongGaps) {
    StepClock clock(0.02f);
    int steps = 0;
    for (int i = 0; i < 120; ++i) steps += clock.Add(1.0 / 120);  // a 120 Hz display: half the frames step
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(clock.Add(0.02), 1);              // exactly one step is one step
    EXPECT_EQ(clock.Add(5.0), clock.maxSteps);  // a stall: no long catch-up
    EXPECT_LT(clock.Alpha(), 1.0f);
    for (double bad :
         {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_LE(clock.Add(bad), clock.maxSteps);
}

}  // namespace
}  // namespace coil
