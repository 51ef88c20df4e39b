#include "platform/jobs/ThreadPoolJobBackend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace coil::jobs {

// One scheduled job. Workers hold it by shared_ptr while they run its batches, so whoever lets go
// last frees it; the handle's side (Ticket below) is what waits.
class ThreadPoolJobBackend::State {
  public:
    State(std::unique_ptr<ParallelForTask> task, int count, int batchSize)
        : task(std::move(task)),
          count(count),
          batchSize(batchSize),
          batchCount(BatchCount(count, batchSize)) {}

    // Claims and runs the next batch; false once every batch has been claimed.
    bool RunOne() {
        const int batch = next.fetch_add(1, std::memory_order_relaxed);
        if (batch >= batchCount) {
            return false;
        }
        // After a failure the rest is skipped, as oneTBB cancels a failed group.
        if (!failed.load(std::memory_order_relaxed)) {
            try {
                RunBatches(*task, count, batchSize, batch, batch + 1);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (error == nullptr) {
                    error = std::current_exception();
                }
                failed.store(true, std::memory_order_relaxed);
            }
        }
        if (completed.fetch_add(1, std::memory_order_acq_rel) + 1 == batchCount) {
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
            done.store(true, std::memory_order_release);
            finishedSignal.notify_all();
        }
        return true;
    }

    bool Exhausted() const { return next.load(std::memory_order_relaxed) >= batchCount; }

    // Only the handle's owner waits, so `waited` needs no lock.
    void Wait() {
        if (waited) {
            return;
        }
        waited = true;
        while (RunOne()) {
        }
        // Batches are short: a brief spin mostly sees the last one end without this thread
        // going to sleep, which a browser's main thread cannot do without blocking the page.
        const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
        while (!done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < spinUntil) {
            std::this_thread::yield();
        }
        // `done` is set after the error, if any, so once it reads true no lock is needed.
        if (!done.load(std::memory_order_acquire)) {
            std::unique_lock<std::mutex> lock(mutex);
            finishedSignal.wait(lock, [this] { return finished; });
        }
        if (error != nullptr) {
            std::rethrow_exception(std::exchange(error, nullptr));
        }
    }

    bool IsDone() const { return done.load(std::memory_order_acquire); }

    int Batches() const { return batchCount; }

  private:
    std::unique_ptr<ParallelForTask> task;
    const int count;
    const int batchSize;
    const int batchCount;
    std::atomic<int> next{0};
    std::atomic<int> completed{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;
    std::exception_ptr error;
    bool waited = false;
};

namespace {

// What the handle holds: dropping the last copy waits, so the job never outlives its caller's data.
template <class Job>
class Ticket final : public JobState {
  public:
    explicit Ticket(std::shared_ptr<Job> job) : job(std::move(job)) {}
    ~Ticket() noexcept override {
        try {
            job->Wait();
        } catch (...) {
            // A job's exception belongs to Complete(); a dropped handle has nobody to tell.
        }
    }
    void Wait() override { job->Wait(); }
    bool IsDone() const override { return job->IsDone(); }

  private:
    std::shared_ptr<Job> job;
};

}  // namespace

struct ThreadPoolJobBackend::Pool {
    explicit Pool(int workerCount) : workerCount(workerCount) {}

    void Work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping.load(std::memory_order_relaxed) || !queue.empty(); });
            if (stopping.load(std::memory_order_relaxed)) {
                return;
            }
            // Holding a reference keeps the job alive through its last batch, whoever completes it.
            std::shared_ptr<State> job = queue.front();
            lock.unlock();
            while (!stopping.load(std::memory_order_relaxed) && job->RunOne()) {
            }
            const bool exhausted = job->Exhausted();
            lock.lock();
            if (exhausted && !queue.empty() && queue.front() == job) {
                queue.pop_front();
            }
            lock.unlock();
            job.reset();  // may run the job's destructor: outside the pool's lock
            lock.lock();
        }
    }

    const int workerCount;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<State>> queue;
    std::atomic<bool> stopping{false};
    std::vector<std::thread> threads;
};

ThreadPoolJobBackend::ThreadPoolJobBackend(int workerCount) {
    if (workerCount < 1) {
        throw std::invalid_argument("ThreadPoolJobBackend: worker count must be at least 1, got " +
                                    std::to_string(workerCount));
    }
    pool = std::make_unique<Pool>(workerCount);
    try {
        for (int i = 1; i < workerCount; ++i) {
            pool->threads.emplace_back([p = pool.get()] { p->Work(); });
        }
    } catch (...) {
        pool->stopping.store(true);
        pool->wake.notify_all();
        for (std::thread& t : pool->threads) {
            t.join();
        }
        throw;
    }
}

ThreadPoolJobBackend::~ThreadPoolJobBackend() {
    {
        const std::lock_guard<std::mutex> lock(pool->mutex);
        pool->stopping.store(true, std::memory_order_relaxed);
    }
    pool->wake.notify_all();
    for (std::thread& t : pool->threads) {
        t.join();
    }
}

int ThreadPoolJobBackend::WorkerCount() const {
    return pool->workerCount;
}

int ThreadPoolJobBackend::MachineConcurrency() {
    return UsableCores();
}

JobHandle ThreadPoolJobBackend::Schedule(std::unique_ptr<ParallelForTask> task, int count, int batchSize) {
    auto state = std::make_shared<State>(std::move(task), count, batchSize);
    if (!pool->threads.empty()) {
        {
            const std::lock_guard<std::mutex> lock(pool->mutex);
            pool->queue.push_back(state);
        }
        // No more workers woken than there are batches for them.
        const int helpers = std::min(state->Batches(), static_cast<int>(pool->threads.size()));
        for (int i = 0; i < helpers; ++i) {
            pool->wake.notify_one();
        }
    }
    return JobHandle(std::make_shared<Ticket<State>>(std::move(state)));
}

}  // namespace coil::jobs
