#include "platform/jobs/JobBackend.h"

#include <algorithm>

namespace coil::jobs {

int BatchCount(int count, int batchSize) {
    return count / batchSize + (count % batchSize != 0 ? 1 : 0);
}

void RunBatches(ParallelForTask& task, int count, int batchSize, int firstBatch, int lastBatch) {
    for (int batch = firstBatch; batch < lastBatch; ++batch) {
        const int begin = batch * batchSize;
        // Written so that begin + batchSize cannot overflow near INT_MAX.
        task.Run(begin, begin + std::min(batchSize, count - begin));
    }
}

}  // namespace coil::jobs
