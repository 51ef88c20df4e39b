/*
 * Holds the process-wide choice of job back end and creates it on first use. SetWorkerCount and
 * Backend both go through MakeBackend, which falls back to inline execution if the pool cannot be
 * built, while SetBackend installs a caller's own. The static backend and madeFor must change
 * together, since madeFor decides whether a later SetWorkerCount keeps the current threads.
 */
#include "platform/jobs/JobSystem.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/jobs/InlineJobBackend.h"
#ifdef COIL_NO_TBB
#include "platform/jobs/ThreadPoolJobBackend.h"
#else
#include "platform/jobs/TbbJobBackend.h"
#endif

namespace coil::jobs {

std::shared_ptr<IJobBackend> JobSystem::backend;
std::function<void(const std::string&)> JobSystem::log;
int JobSystem::madeFor = -1;

namespace {

// Builds without oneTBB (the browser) get the plain thread pool; results are the same batch for batch.
#ifdef COIL_NO_TBB
using PoolBackend = ThreadPoolJobBackend;
#else
using PoolBackend = TbbJobBackend;
#endif

void Say(const std::function<void(const std::string&)>& log, const std::string& line) {
    if (log) {
        log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

// Resolves 0 to a real count, so that where the machine count is 8, requests for 0 and for 8
// compare equal.
int ThreadsFor(int workerCount) {
    return workerCount == 0 ? PoolBackend::MachineConcurrency() : workerCount;
}

std::shared_ptr<IJobBackend> MakeBackend(int threads, const std::function<void(const std::string&)>& log) {
    if (threads > 1) {
        std::string reason;
        try {
            return std::make_shared<PoolBackend>(threads);
        } catch (const std::system_error& e) {
            reason = e.code().message();
        } catch (const std::exception& e) {
            reason = e.what();
        }
        // No threads to be had here (a memory or process limit): jobs still run, one after another.
        Say(log, "coil: cannot start threads for " + std::to_string(threads) + " workers (" + reason +
                     "); running jobs on the main thread");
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
    const int threads = ThreadsFor(workerCount);
    // madeFor holds the count asked for, even after a fallback to inline, so repeating that
    // request does not try the threads again.
    if (backend != nullptr && madeFor == threads) return;
    // The new back end is built before the old one is let go.
    backend = MakeBackend(threads, log);
    madeFor = threads;
}

int JobSystem::WorkerCount() {
    return Backend().WorkerCount();
}

void JobSystem::SetBackend(std::shared_ptr<IJobBackend> newBackend) {
    if (newBackend == nullptr) {
        throw std::invalid_argument("JobSystem::SetBackend: back end is null");
    }
    backend = std::move(newBackend);
    // No valid request equals -1, so the next SetWorkerCount replaces this back end.
    madeFor = -1;
}

IJobBackend& JobSystem::Backend() {
    if (backend == nullptr) {
        madeFor = ThreadsFor(0);
        backend = MakeBackend(madeFor, log);
    }
    return *backend;
}

// Builds nothing itself: the next Backend call does, with the log sink left in place.
void JobSystem::Reset() {
    backend.reset();
    madeFor = -1;
}

void JobSystem::SetLog(std::function<void(const std::string&)> sink) {
    log = std::move(sink);
}

namespace detail {

// A batch size of 0 would divide by zero in BatchCount. ScheduleParallelFor calls this before its
// early return for count 0, so a bad size is reported even then.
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
