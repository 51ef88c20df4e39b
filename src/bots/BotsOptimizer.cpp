#include "bots/BotsOptimizer.h"

#include <algorithm>
#include <span>

#include "bots/Bot.h"
#include "bots/LiveBots.h"
#include "food/FoodRegistry.h"
#include "match/Match.h"
#include "snake/Snake.h"

namespace coil {

void BotsOptimizer::FixedUpdate() {
    searchHandle.Complete();
    Match& match = Match::Of(engine());
    const std::vector<Bot*>& bots = LiveBots::Of(engine()).Bots;

    // Static items' stored positions first (registration order), then the dynamic items'
    // live positions; the counts add up to ExistingFoods by the food registries' invariant.
    const size_t n = FoodRegistry::Of(engine()).existing.size();
    const StaticFoodMap& statics = FoodRegistry::Of(engine()).staticPositions;
    const std::vector<Ref<Transform>>& dynamics = FoodRegistry::Of(engine()).dynamicTransforms;
    foodScratch_.clear();
    for (const StaticFoodMap::Entry& e : statics) foodScratch_.push_back(e.position);
    foodScratch_.resize(n, Vec3(0.0f));
    const size_t s = statics.size();
    for (size_t i = 0; s + i < n && i < dynamics.size(); ++i)
        if (const Transform* t = dynamics[i].get()) foodScratch_[s + i] = t->position();

    const size_t m = bots.size();
    ReleaseArrays();
    foodPositions = jobs::NativeArray<Vec3>::CopyOf(std::span<const Vec3>(foodScratch_));
    headPositions = jobs::NativeArray<Vec3>::Allocate(m, true);
    results = jobs::NativeArray<Vec3>::Allocate(m, true);
    stepBots_.assign(bots.begin(), bots.end());
    // A replacement bot created during this step is listed before it has a snake: it keeps a
    // zero head and counts as avoiding, so the late pass leaves it alone and the other bots'
    // indices stay aligned.
    avoiding.assign(m, true);
    // Bots, their heads and the grid cells around them lie all over memory: each loop asks
    // for what a later bot will need while it works on this one (listed bots are alive).
    constexpr size_t kBotAhead = 4, kHeadAhead = 2;
    for (size_t i = 0; i < m; ++i) {
        if (i + kBotAhead < m) __builtin_prefetch(bots[i + kBotAhead]);
        if (i + kHeadAhead < m) __builtin_prefetch(bots[i + kHeadAhead]->snakeHead.stored());
        if (bots[i]->HasSnake()) headPositions[i] = bots[i]->snakeHead->position();
    }

    searchHandle = ScheduleNearestFoodSearch(foodPositions, headPositions, results, buckets_);

    // Avoidance never adds or removes bots, so m still bounds the list. Each search misses on
    // the cells around its head and then on every element filed there: ask for the cells two
    // bots ahead and, once they are in, for the elements one bot ahead.
    auto window = [&](size_t k) {
        return match.grid.WindowAround(headPositions[k], CellGrid::CellRadiusFor(bots[k]->enemySearchRadius));
    };
    for (size_t i = 0; i < m; ++i) {
        if (i + 2 < m && bots[i + 2]->HasSnake())
            match.grid.PrefetchQuery(headPositions[i + 2],
                                     CellGrid::CellRadiusFor(bots[i + 2]->enemySearchRadius));
        if (i + 1 < m && bots[i + 1]->HasSnake()) match.grid.PrefetchElements(window(i + 1));
        if (bots[i]->HasSnake()) avoiding[i] = bots[i]->AvoidNearestEnemy();
    }
    stepped_ = true;
}

void BotsOptimizer::LateUpdate() {
    searchHandle.Complete();
    if (!stepped_) return;
    const std::vector<Bot*>& bots = LiveBots::Of(engine()).Bots;
    const size_t count = std::min(avoiding.size(), bots.size());
    for (size_t i = 0; i < count; ++i) {
        if (avoiding[i]) continue;
        Bot* bot = bots[i];
        // A bot that left the list since the step shifts the later ones: results[i] is not theirs.
        if (stepBots_[i] != bot) continue;
        if (Snake* snake = bot->snakeInstance.get()) snake->targetPoint = results[i];
    }
}

void BotsOptimizer::OnDestroy() {
    searchHandle.Complete();
    ReleaseArrays();
}

void BotsOptimizer::ReleaseArrays() {
    // Only after the search has been completed: the job holds copies of these arrays.
    if (foodPositions.IsCreated()) foodPositions.Release();
    if (headPositions.IsCreated()) headPositions.Release();
    if (results.IsCreated()) results.Release();
    foodPositions = {};
    headPositions = {};
    results = {};
    buckets_.Release();
}

}  // namespace coil
