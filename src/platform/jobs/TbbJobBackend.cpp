#include "platform/jobs/TbbJobBackend.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>

namespace coil::jobs {

struct TbbJobBackend::Arena {
    explicit Arena(int workerCount) : workerCount(workerCount) {
        // TBB caps its pool at the machine's size; a larger request has to lift that cap for the arena to
        // fill.
        if (workerCount > MachineConcurrency()) {
            parallelism.emplace(tbb::global_control::max_allowed_parallelism,
                                static_cast<std::size_t>(workerCount));
        }
        arena.initialize(workerCount);
    }

    int workerCount;
    std::optional<tbb::global_control> parallelism;
    tbb::task_arena arena;
};

class TbbJobBackend::State final : public JobState {
  public:
    State(std::shared_ptr<Arena> arena, std::unique_ptr<ParallelForTask> task)
        : arena(std::move(arena)), task(std::move(task)) {}

    // Waits, because neither the task group nor the job copy its work reads may go while work is in flight.
    // tbb::task_group's own destructor would throw on unwaited work; a job's exception belongs to Complete().
    ~State() noexcept override {
        try {
            Wait();
        } catch (...) {
        }
    }

    void Start(int count, int batchSize) {
        this->count = count;
        this->batchSize = batchSize;
        batchCount = BatchCount(count, batchSize);
        scheduled.store(true, std::memory_order_release);
        // The root task is spawned inside the arena so the arena's workers pick it up while the caller
        // goes on with its own work.
        arena->arena.execute([this] { group.run([this] { RunAll(); }); });
    }

    void Wait() override {
        if (waited) {
            return;
        }
        waited = true;
        try {
            // Waiting inside the arena lets this thread take batches too.
            arena->arena.execute([this] { group.wait(); });
        } catch (...) {
            done.store(true, std::memory_order_release);
            throw;
        }
        (void)done.load(std::memory_order_acquire);
    }

    bool IsDone() const override { return done.load(std::memory_order_acquire); }

  private:
    // TBB passes tasks between threads inside libtbb, out of the race detector's sight. These atomics
    // state the two edges the job relies on: Schedule before every batch, every batch before Complete.
    void RunAll() {
        (void)scheduled.load(std::memory_order_acquire);
        tbb::parallel_for(
            tbb::blocked_range<int>(0, batchCount, 1),
            [this](const tbb::blocked_range<int>& range) { RunRange(range.begin(), range.end()); },
            tbb::simple_partitioner{});
    }

    void RunRange(int firstBatch, int lastBatch) {
        (void)scheduled.load(std::memory_order_acquire);
        RunBatches(*task, count, batchSize, firstBatch, lastBatch);
        // Past the count the waiter may free this state, so only the done flag is touched after it.
        const int ran = lastBatch - firstBatch;
        const int total = batchCount;
        if (completedBatches.fetch_add(ran, std::memory_order_acq_rel) + ran == total) {
            done.store(true, std::memory_order_release);
        }
    }

    std::shared_ptr<Arena> arena;
    std::unique_ptr<ParallelForTask> task;
    tbb::task_group group;
    int count = 0;
    int batchSize = 1;
    int batchCount = 0;
    std::atomic<bool> scheduled{false};
    std::atomic<int> completedBatches{0};
    std::atomic<bool> done{false};
    bool waited = false;
};

TbbJobBackend::TbbJobBackend(int workerCount) {
    if (workerCount < 1) {
        throw std::invalid_argument("TbbJobBackend: worker count must be at least 1, got " +
                                    std::to_string(workerCount));
    }
    arena = std::make_shared<Arena>(workerCount);
}

TbbJobBackend::~TbbJobBackend() = default;

int TbbJobBackend::WorkerCount() const {
    return arena->workerCount;
}

int TbbJobBackend::MachineConcurrency() {
    return tbb::info::default_concurrency();
}

JobHandle TbbJobBackend::Schedule(std::unique_ptr<ParallelForTask> task, int count, int batchSize) {
    auto state = std::make_shared<State>(arena, std::move(task));
    state->Start(count, batchSize);
    return JobHandle(std::move(state));
}

}  // namespace coil::jobs
