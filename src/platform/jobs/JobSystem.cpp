#include "platform/jobs/JobSystem.h"

#include <stdexcept>
#include <string>

#include "platform/jobs/InlineJobBackend.h"
#ifdef COIL_NO_TBB
#include "platform/jobs/ThreadPoolJobBackend.h"
#else
#include "platform/jobs/TbbJobBackend.h"
#endif

namespace coil::jobs {

std::shared_ptr<IJobBackend> JobSystem::backend;

namespace {

// Builds without oneTBB (the browser) get the plain thread pool; results are the same batch for batch.
#ifdef COIL_NO_TBB
using PoolBackend = ThreadPoolJobBackend;
#else
using PoolBackend = TbbJobBackend;
#endif

std::shared_ptr<IJobBackend> MakeBackend(int workerCount) {
    const int threads = workerCount == 0 ? PoolBackend::MachineConcurrency() : workerCount;
    if (threads > 1) {
        try {
            return std::make_shared<PoolBackend>(threads);
        } catch (const std::exception&) {
            // No threads to be had here: jobs still run, one after another.
        }
    }
    return std::make_shared<InlineJobBackend>();
}

}  // namespace

void JobSystem::SetWorkerCount(int workerCount) {
    if (workerCount < 0) {
        throw std::invalid_argument(
            "JobSystem::SetWorkerCount: worker count must be 0 (all cores) or more, got " +
            std::to_string(workerCount));
    }
    backend = MakeBackend(workerCount);
}

int JobSystem::WorkerCount() {
    return Backend().WorkerCount();
}

void JobSystem::SetBackend(std::shared_ptr<IJobBackend> newBackend) {
    if (newBackend == nullptr) {
        throw std::invalid_argument("JobSystem::SetBackend: back end is null");
    }
    backend = std::move(newBackend);
}

IJobBackend& JobSystem::Backend() {
    if (backend == nullptr) {
        backend = MakeBackend(0);
    }
    return *backend;
}

void JobSystem::Reset() {
    backend.reset();
}

namespace detail {

void CheckScheduleArguments(int count, int batchSize) {
    if (count < 0) {
        throw std::invalid_argument("ScheduleParallelFor: count must not be negative, got " +
                                    std::to_string(count));
    }
    if (batchSize < 1) {
        throw std::invalid_argument("ScheduleParallelFor: batch size must be at least 1, got " +
                                    std::to_string(batchSize));
    }
}

}  // namespace detail

}  // namespace coil::jobs
