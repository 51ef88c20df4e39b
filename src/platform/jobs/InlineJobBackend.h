#pragma once

#include "platform/jobs/JobBackend.h"

namespace coil::jobs {

// Runs the whole job inside Schedule: for tests, for a worker count of 1, and where threads are unavailable.
class InlineJobBackend final : public IJobBackend {
  public:
    int WorkerCount() const override { return 1; }
    JobHandle Schedule(std::unique_ptr<ParallelForTask> task, int count, int batchSize) override;
};

}  // namespace coil::jobs
