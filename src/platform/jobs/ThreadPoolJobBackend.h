#pragma once

#include <memory>

#include "platform/jobs/JobBackend.h"

namespace coil::jobs {

// A plain std::thread pool for where oneTBB is not available (the browser build). workerCount - 1
// threads are started; the thread that waits in Complete() runs batches too, so a job finishes even
// before any worker has started (a browser starts its threads asynchronously).
class ThreadPoolJobBackend final : public IJobBackend {
  public:
    // workerCount >= 1 (std::invalid_argument otherwise); std::system_error when threads cannot start.
    explicit ThreadPoolJobBackend(int workerCount);
    // Joins the workers. Jobs still pending finish on the thread that completes them.
    ~ThreadPoolJobBackend() override;
    ThreadPoolJobBackend(const ThreadPoolJobBackend&) = delete;
    ThreadPoolJobBackend& operator=(const ThreadPoolJobBackend&) = delete;

    int WorkerCount() const override;
    JobHandle Schedule(std::unique_ptr<ParallelForTask> task, int count, int batchSize) override;

    // Cores the process may run on (UsableCores), at least 1.
    static int MachineConcurrency();

  private:
    struct Pool;
    class State;
    std::unique_ptr<Pool> pool;
};

}  // namespace coil::jobs
