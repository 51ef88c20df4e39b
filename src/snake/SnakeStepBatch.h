#pragma once
// The snakes' steps planned ahead on the job system's threads while the main thread applies
// them one by one in the fixed step's own order (so every head check in between sees exactly
// what it would see in one go). Planning reads a snake's own parts only; a snake not planned
// yet when its turn comes is planned on the main thread there and then.
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/jobs/JobHandle.h"
#include "snake/Snake.h"

namespace coil {

class SnakeStepBatch {
  public:
    // The loaded scene's, like the Match.
    static SnakeStepBatch& Of(Engine& engine) { return engine.SceneOwned<SnakeStepBatch>(); }

    // Below this many parts on the field a parallel region costs more than it saves.
    static constexpr size_t kMinParts = 4000;

    SnakeStepBatch() = default;
    ~SnakeStepBatch() { Finish(); }
    SnakeStepBatch(const SnakeStepBatch&) = delete;
    SnakeStepBatch& operator=(const SnakeStepBatch&) = delete;

    // At every snake's fixed update; only the first of a step does anything: plans every set-up
    // snake of `snakes` ahead when there are threads to spare and enough to do.
    void BeginStep(long long step, const std::vector<Snake*>& snakes, float dt);
    // This snake's plan for the running step, or null when it is not in the batch.
    const Snake::StepPlan* Take(Snake& snake);
    // After each applied plan; the last one lets the threads go.
    void Applied();
    // Waits until no thread reads a snake any more (before one of them is disabled or destroyed).
    void Finish();
    // Whether a thread may be planning this snake now.
    bool Plans(const Snake& snake) const { return active_ && snake.plannedStep == step_; }

    // A plan to reuse for the snakes stepped on the spot.
    Snake::StepPlan& scratch() { return scratch_; }

  private:
    enum : uint8_t { kPending, kClaimed, kPlanned };
    struct PlanJob {
        SnakeStepBatch* batch;
        void Execute(int index) const { batch->Plan(static_cast<size_t>(index)); }
    };
    // The thread that claims a slot plans it.
    bool Plan(size_t slot);

    struct Slot {
        Snake* snake = nullptr;
        Snake::StepPlan plan;
    };
    std::vector<Slot> slots_;  // the first count_ are this step's
    size_t count_ = 0;
    std::unique_ptr<std::atomic<uint8_t>[]> states_;
    size_t stateCapacity_ = 0;
    long long step_ = -1;
    size_t applied_ = 0;
    float dt_ = 0.0f;
    bool active_ = false;
    jobs::JobHandle job_;
    Snake::StepPlan scratch_;
};

}  // namespace coil
