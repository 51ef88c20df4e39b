#pragma once

#include <memory>

#include "platform/jobs/JobHandle.h"

namespace coil::jobs {

// A job with its type erased: Run(begin, end) executes the indices [begin, end) in order.
class ParallelForTask {
  public:
    virtual ~ParallelForTask() = default;
    virtual void Run(int begin, int end) = 0;
};

// Where jobs run. Every back end hands out the same batches, [k * batchSize, (k + 1) * batchSize) clipped to
// count, so results never depend on which one is in use.
class IJobBackend {
  public:
    virtual ~IJobBackend() = default;
    // Threads that execute a job once the main thread waits on it; 1 means everything runs inline.
    virtual int WorkerCount() const = 0;
    // count > 0 and batchSize > 0, checked by the caller.
    virtual JobHandle Schedule(std::unique_ptr<ParallelForTask> task, int count, int batchSize) = 0;
};

// Cores this process may run on: the CPU affinity mask where the system has one (taskset, a
// container's cpuset), else the machine's hardware threads. At least 1.
int UsableCores();

// Runs batches [firstBatch, lastBatch) of a job on the calling thread.
void RunBatches(ParallelForTask& task, int count, int batchSize, int firstBatch, int lastBatch);
int BatchCount(int count, int batchSize);

}  // namespace coil::jobs
