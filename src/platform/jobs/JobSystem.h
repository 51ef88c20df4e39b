#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/jobs/JobBackend.h"
#include "platform/jobs/JobHandle.h"

namespace coil::jobs {

// Chooses where jobs run. Main thread only: set it up before scheduling, not while jobs are being scheduled.
class JobSystem {
  public:
    // 0 = every core the process may use, 1 = inline (no worker threads), n = a pool of n threads.
    // Where the threads cannot start, jobs run inline and one line goes to the log. Asking again
    // for the count already set keeps its threads: a page's threads start only between its
    // frames, so one that stopped its pool and started another in one frame could wait forever.
    static void SetWorkerCount(int workerCount);
    static int WorkerCount();
    static void SetBackend(std::shared_ptr<IJobBackend> backend);
    static IJobBackend& Backend();
    // Back to the default: every core.
    static void Reset();
    // Where the one line about threads that cannot start goes; empty = standard error.
    static void SetLog(std::function<void(const std::string&)> sink);

  private:
    static std::shared_ptr<IJobBackend> backend;
    static std::function<void(const std::string&)> log;
    static int madeFor;  // the threads `backend` was made for by SetWorkerCount; -1: not so made
};

namespace detail {

// Throws std::invalid_argument naming the bad value.
void CheckScheduleArguments(int count, int batchSize);

template <class Job>
class ParallelForJob final : public ParallelForTask {
  public:
    explicit ParallelForJob(const Job& job) : job(job) {}

    void Run(int begin, int end) override {
        for (int index = begin; index < end; ++index) {
            job.Execute(index);
        }
    }

  private:
    Job job;
};

}  // namespace detail

// Runs job.Execute(index) for every index in [0, count), batchSize consecutive indices at a time, on the
// job system's threads. The job is copied; Execute is called on that one copy from several threads at
// once, so it must write only through its arrays, and each index only to its own slots.
template <class Job>
JobHandle ScheduleParallelFor(const Job& job, int count, int batchSize) {
    detail::CheckScheduleArguments(count, batchSize);
    if (count == 0) {
        return {};
    }
    return JobSystem::Backend().Schedule(std::make_unique<detail::ParallelForJob<Job>>(job), count,
                                         batchSize);
}

}  // namespace coil::jobs
