/*
 * Finishes every batch on the calling thread, so the empty handle returned is already complete.
 */
#include "platform/jobs/InlineJobBackend.h"

namespace coil::jobs {

JobHandle InlineJobBackend::Schedule(std::unique_ptr<ParallelForTask> task, int count, int batchSize) {
    RunBatches(*task, count, batchSize, 0, BatchCount(count, batchSize));
    return {};
}

}  // namespace coil::jobs
