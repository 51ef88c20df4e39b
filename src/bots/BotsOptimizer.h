#pragma once
// Drives all bots together. Each fixed step copies the food and head positions, starts the
// nearest-food search on worker threads and meanwhile runs every bot's avoidance on the main
// thread; the late pass waits for the search and steers every bot that did not avoid toward
// its nearest food.
#include <vector>

#include "bots/FindNearestFoodJob.h"
#include "platform/core/GameObject.h"
#include "platform/jobs/JobHandle.h"
#include "platform/jobs/NativeArray.h"

namespace coil {

class Bot;

class BotsOptimizer : public ComponentT<BotsOptimizer> {
  public:
    static constexpr const char* kTypeName = "BotsOptimizer";

    jobs::NativeArray<Vec3> foodPositions;
    jobs::NativeArray<Vec3> headPositions;
    jobs::NativeArray<Vec3> results;
    jobs::JobHandle searchHandle;
    // Entry i: what the match's bots[i] of the last fixed step answered to AvoidNearestEnemy. Empty and
    // !hasStepped() before the first fixed step.
    std::vector<bool> avoiding;

    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

    bool hasStepped() const { return stepped_; }
    // The bot that index i of the last fixed step was computed for.
    const std::vector<Ref<Bot>>& stepBots() const { return stepBots_; }

  private:
    void ReleaseArrays();

    FoodBuckets buckets_;
    std::vector<Vec3> foodScratch_;
    std::vector<Ref<Bot>> stepBots_;
    bool stepped_ = false;
};

}  // namespace coil
