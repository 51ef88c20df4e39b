#include "platform/jobs/TbbJobBackend.h"

#include <pthread.h>
#include <sys/mman.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace coil::jobs {

namespace {

// oneTBB starts its workers lazily, on threads of its own, where a failed start ends the process.
// So as many threads as the arena will use are started here first, all at once, then stopped: a
// failure here is an exception, and the caller can run jobs inline instead. Each tried thread holds
// TBB's stack size plus the address space a new thread's malloc arena takes (glibc reserves 64 MiB
// per arena), the most a worker can need: under a limit on address space (ulimit -v) the arenas,
// not the stacks, are what run out.
constexpr std::size_t kArenaReserve = std::size_t{64} << 20;

void TryStartThreads(int count) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> shortOfSpace{false};
    } gate;
    const auto body = [](void* arg) -> void* {
        auto* g = static_cast<Gate*>(arg);
        void* reserve =
            mmap(nullptr, kArenaReserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reserve == MAP_FAILED) g->shortOfSpace.store(true);
        {
            std::unique_lock<std::mutex> lock(g->mutex);
            g->opened.wait(lock, [g] { return g->open; });
        }
        if (reserve != MAP_FAILED) munmap(reserve, kArenaReserve);
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    const std::size_t stack = tbb::global_control::active_value(tbb::global_control::thread_stack_size);
    if (stack > 0) pthread_attr_setstacksize(&attributes, stack);
    std::vector<pthread_t> started;
    started.reserve(static_cast<std::size_t>(count));
    int error = 0;
    for (int i = 0; i < count && error == 0; ++i) {
        pthread_t thread;
        error = pthread_create(&thread, &attributes, body, &gate);
        if (error == 0) started.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
    {
        const std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.opened.notify_all();
    for (const pthread_t thread : started) pthread_join(thread, nullptr);
    if (error == 0 && gate.shortOfSpace.load()) error = ENOMEM;
    if (error != 0) {
        throw std::system_error(error, std::generic_category(),
                                "cannot start " + std::to_string(count) + " worker threads");
    }
}

}  // namespace

struct TbbJobBackend::Arena {
    explicit Arena(int workerCount) : workerCount(workerCount) {
        TryStartThreads(workerCount - 1);
        // TBB caps its pool at the cores it sees; a larger request has to lift that cap for the arena to
        // fill.
        if (workerCount > tbb::info::default_concurrency()) {
            parallelism.emplace(tbb::global_control::max_allowed_parallelism,
                                static_cast<std::size_t>(workerCount));
        }
        arena.initialize(workerCount);
        // Asks for the workers now, while the threads just tried are known to fit, not at the first job.
        arena.execute([workerCount] {
            tbb::parallel_for(
                0, workerCount, [](int) {}, tbb::simple_partitioner{});
        });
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
    // Not tbb::info::default_concurrency(): that is read once per process, and an affinity mask set later
    // (a test, a launcher) must count too.
    return UsableCores();
}

JobHandle TbbJobBackend::Schedule(std::unique_ptr<ParallelForTask> task, int count, int batchSize) {
    auto state = std::make_shared<State>(arena, std::move(task));
    state->Start(count, batchSize);
    return JobHandle(std::move(state));
}

}  // namespace coil::jobs
