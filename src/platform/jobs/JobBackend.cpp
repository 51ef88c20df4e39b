#include "platform/jobs/JobBackend.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#define COIL_HAVE_AFFINITY 1
#endif

namespace coil::jobs {

int UsableCores() {
#ifdef COIL_HAVE_AFFINITY
    // The set grows until it holds every CPU the kernel knows of (EINVAL means too small).
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        const bool ok = sched_getaffinity(0, size, set) == 0;
        const int error = errno;
        const int count = ok ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (ok) return std::max(1, count);
        if (error != EINVAL) break;
    }
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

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
