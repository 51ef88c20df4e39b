#pragma once

#include <memory>

#include "platform/jobs/JobBackend.h"

namespace coil::jobs {

// oneTBB's persistent pool, confined to an arena of workerCount threads (the main thread takes one slot
// while it waits in Complete). Batches are handed out one at a time.
class TbbJobBackend final : public IJobBackend {
  public:
    // workerCount >= 1; more than the machine has is allowed and oversubscribes. std::system_error when
    // that many threads cannot start here.
    explicit TbbJobBackend(int workerCount);
    ~TbbJobBackend() override;

    int WorkerCount() const override;
    JobHandle Schedule(std::unique_ptr<ParallelForTask> task, int count, int batchSize) override;

    // Cores the process may run on (UsableCores).
    static int MachineConcurrency();

  private:
    struct Arena;
    class State;
    // Shared with every pending job, so the arena outlives jobs scheduled before a back end switch.
    std::shared_ptr<Arena> arena;
};

}  // namespace coil::jobs
