#include "snake/SnakeStepBatch.h"

#include <thread>

#include "platform/jobs/JobSystem.h"

namespace coil {

void SnakeStepBatch::BeginStep(long long step, const std::vector<Snake*>& snakes, float dt) {
    if (step == step_) return;
    Finish();
    step_ = step;
    applied_ = 0;
    count_ = 0;
    if (jobs::JobSystem::WorkerCount() < 2) return;
    size_t parts = 0;
    for (const Snake* s : snakes) parts += s->gridElements.size();
    if (parts < kMinParts) return;

    if (stateCapacity_ < snakes.size()) {
        stateCapacity_ = snakes.size() * 2;
        states_ = std::make_unique<std::atomic<uint8_t>[]>(stateCapacity_);
    }
    // Slots keep their plans' storage from step to step.
    if (slots_.size() < snakes.size()) slots_.resize(snakes.size());
    size_t n = 0;
    for (Snake* s : snakes) {
        // Only snakes whose fixed update runs this step, so that every plan made is applied and
        // the last apply lets the threads go before anything else of the step.
        if (s->gridElements.empty() || !s->isEnabled()) continue;
        Slot& slot = slots_[n];
        slot.snake = s;
        s->PrepareStep(slot.plan);
        s->plannedStep = step;
        s->plannedSlot = n;
        states_[n].store(kPending, std::memory_order_relaxed);
        ++n;
    }
    count_ = n;
    if (n == 0) return;
    dt_ = dt;
    active_ = true;
    constexpr int kBatch = 8;
    job_ = jobs::ScheduleParallelFor(PlanJob{this}, static_cast<int>(n), kBatch);
}

bool SnakeStepBatch::Plan(size_t slot) {
    uint8_t expected = kPending;
    if (!states_[slot].compare_exchange_strong(expected, kClaimed, std::memory_order_acquire)) return false;
    slots_[slot].snake->PlanStep(dt_, slots_[slot].plan);
    states_[slot].store(kPlanned, std::memory_order_release);
    return true;
}

const Snake::StepPlan* SnakeStepBatch::Take(Snake& snake) {
    if (!active_ || snake.plannedStep != step_) return nullptr;
    const size_t slot = snake.plannedSlot;
    if (slot >= count_ || slots_[slot].snake != &snake) return nullptr;
    snake.plannedStep = -1;  // one plan, applied once
    // Not reached by a thread yet: plan it here rather than wait.
    if (!Plan(slot)) {
        int spins = 0;
        while (states_[slot].load(std::memory_order_acquire) != kPlanned)
            if (++spins > 64) std::this_thread::yield();
    }
    return &slots_[slot].plan;
}

void SnakeStepBatch::Applied() {
    if (active_ && ++applied_ == count_) Finish();
}

void SnakeStepBatch::Finish() {
    job_.Complete();
    active_ = false;
}

}  // namespace coil
