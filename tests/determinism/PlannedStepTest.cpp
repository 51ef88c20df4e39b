// Snakes' steps planned ahead on worker threads give the field a step done in one go gives,
// also when some snakes sit steps out.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/jobs/JobSystem.h"
#include "snake/SnakeRegistry.h"
#include "snake/SnakeStepBatch.h"
#include "support/SnakeWorld.h"

namespace coil {
namespace {

using test::SnakeWorld;

// Every part's position, snake by snake, as bytes: equal means equal to the bit.
std::vector<unsigned char> Field(Engine& engine) {
    std::vector<unsigned char> out;
    for (const Snake* s : SnakeRegistry::Of(engine).snakes())
        for (const auto& e : s->gridElements) {
            const Vec3 p = e->transform()->position();
            const auto* b = reinterpret_cast<const unsigned char*>(&p);
            out.insert(out.end(), b, b + sizeof p);
        }
    return out;
}

// 400 snakes of 12 parts, each turning toward its own target; one of them inactive from the start
// and one switched off for three steps.
std::vector<unsigned char> Play(int workers) {
    jobs::JobSystem::SetWorkerCount(workers);
    std::vector<unsigned char> result;
    {
        SnakeWorld w(60.0f);
        std::vector<Snake*> snakes;
        for (int i = 0; i < 400; ++i) {
            const Vec3 at(static_cast<float>(i % 20) * 12.0f - 114.0f, 0.0f,
                          static_cast<float>(i / 20) * 12.0f - 114.0f);
            Snake* s = w.SpawnSnake(at, static_cast<float>(i * 37 % 360), "Snake10");
            s->targetPoint = at + Vec3(static_cast<float>(i % 7) - 3.0f, 0.0f, 8.0f);
            snakes.push_back(s);
        }
        size_t parts = 0;
        for (const Snake* s : snakes) parts += s->gridElements.size();
        EXPECT_GE(parts, SnakeStepBatch::kMinParts) << "too few parts to plan ahead";
        snakes[17]->gameObject()->SetActive(false);
        Snake* late = snakes.back();
        int steps = 0;
        w.engine.beforeFixedStep = [&] {
            if (++steps == 5) late->gameObject()->SetActive(false);
            if (steps == 8) late->gameObject()->SetActive(true);
        };
        w.Step(12);
        w.engine.beforeFixedStep = nullptr;
        result = Field(w.engine);
    }
    jobs::JobSystem::Reset();
    return result;
}

TEST(PlannedStepTest, PlannedAheadOrNotTheFieldIsTheSame) {
    const std::vector<unsigned char> inline1 = Play(1);
    ASSERT_FALSE(inline1.empty());
    EXPECT_TRUE(inline1 == Play(2));
    EXPECT_TRUE(inline1 == Play(0));
}

}  // namespace
}  // namespace coil
