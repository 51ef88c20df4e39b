/*
 * Puts ThreadPoolJobBackend under JobSystem by hand and checks it with parallel-for jobs. Results
 * are compared with the inline back end's, and a gate held by the main thread shows that workers
 * run while the caller goes on. The remaining tests replace the pool with jobs outstanding, pass
 * an exception out of a job, and ask for no workers. Each test leaves its back end in shared
 * state, which the fixture resets.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/jobs/InlineJobBackend.h"
#include "platform/jobs/JobSystem.h"
#include "platform/jobs/NativeArray.h"
#include "platform/jobs/ThreadPoolJobBackend.h"

namespace coil::jobs {
namespace {

class ThreadPoolTest : public ::testing::Test {
  protected:
    void TearDown() override { JobSystem::Reset(); }

    // Sets the back end directly instead of going through SetWorkerCount, so the tests use this
    // pool whatever JobSystem would pick.
    static void UsePool(int workers) {
        JobSystem::SetBackend(std::make_shared<ThreadPoolJobBackend>(workers));
    }
};

struct BatchJob {
    NativeArray<int> hits;
    NativeArray<std::size_t> thread;
    NativeArray<int> value;
    void Execute(int index) const {
        hits[index] += 1;
        thread[index] = std::hash<std::thread::id>{}(std::this_thread::get_id());
        value[index] = index * 7 + 3;
    }
};

TEST_F(ThreadPoolTest, EveryIndexRunsOnceInWholeBatchesAndMatchesInline) {
    struct Shape {
        int count, batchSize;
    };
    for (const int workers : {1, 2, 5}) {
        for (const Shape shape :
             {Shape{1, 1}, Shape{7, 16}, Shape{30, 1}, Shape{1000, 7}, Shape{50000, 64}}) {
            SCOPED_TRACE("workers " + std::to_string(workers) + ", count " + std::to_string(shape.count) +
                         ", batch " + std::to_string(shape.batchSize));
            const auto length = static_cast<std::size_t>(shape.count);
            // Installs the back end, runs the job to its end and returns the job. The returned
            // copy shares the arrays with the one inside, so the results stay readable and the
            // caller has to release them.
            const auto run = [&](std::shared_ptr<IJobBackend> backend) {
                JobSystem::SetBackend(std::move(backend));
                BatchJob job{NativeArray<int>::Allocate(length), NativeArray<std::size_t>::Allocate(length),
                             NativeArray<int>::Allocate(length)};
                ScheduleParallelFor(job, shape.count, shape.batchSize).Complete();
                return job;
            };
            BatchJob pooled = run(std::make_shared<ThreadPoolJobBackend>(workers));
            BatchJob inlined = run(std::make_shared<InlineJobBackend>());
            int wrong = 0;
            for (int i = 0; i < shape.count; ++i) {
                // The inline run is the reference for the values, while the hit count shows that
                // no index was left out or run twice in the pool.
                wrong += pooled.hits[i] != 1 || pooled.value[i] != inlined.value[i];
                const int first = i - i % shape.batchSize;
                // Just the pooled run needs this check. For 1000 in batches of 7, index 10 is
                // compared with index 7, the first of its batch.
                wrong += pooled.thread[i] != pooled.thread[first];
            }
            EXPECT_EQ(wrong, 0);
            for (BatchJob* job : {&pooled, &inlined}) {
                job->hits.Release();
                job->thread.Release();
                job->value.Release();
            }
        }
    }
}

// Index 0 waits for the main thread; another worker must take the other batches meanwhile.
struct PoolGateJob {
    const std::atomic<bool>* gate;
    std::atomic<int>* ranBeforeGate;
    void Execute(int index) const {
        if (index == 0) {
            // The deadline turns a pool that runs the job on the calling thread into a failed test
            // instead of a hang.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!gate->load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
            // Index 0 leaves without counting itself, so the counter can reach 39 of 40.
            return;
        }
        if (!gate->load(std::memory_order_acquire)) ranBeforeGate->fetch_add(1);
    }
};

TEST_F(ThreadPoolTest, WorkersRunTheJobWhileTheCallerGoesOn) {
    UsePool(3);
    std::atomic<bool> gate{false};
    std::atomic<int> early{0};
    // The batch size must be 1: in a larger batch the indexes after 0 would be stuck behind it,
    // and the count would never reach 39.
    JobHandle handle = ScheduleParallelFor(PoolGateJob{&gate, &early}, 40, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (early.load() < 39 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // Index 0 is still held at the gate, so the job cannot be done even though the other 39 are.
    EXPECT_FALSE(handle.IsCompleted());
    gate.store(true, std::memory_order_release);
    handle.Complete();
    EXPECT_TRUE(handle.IsCompleted());
    EXPECT_EQ(early.load(), 39);
}

struct PoolFillJob {
    NativeArray<int> out;
    void Execute(int index) const { out[index] = index * 3; }
};

TEST_F(ThreadPoolTest, DroppedHandlesAndADestroyedPoolStillFinishEveryJob) {
    auto out = NativeArray<int>::Allocate(20000);
    auto second = NativeArray<int>::Allocate(5000);
    {
        UsePool(4);
        // This handle is never completed by hand; its destructor at the end of the scope has to
        // see the job through before the arrays are read.
        const JobHandle dropped = ScheduleParallelFor(PoolFillJob{out}, static_cast<int>(out.size()), 1);
        JobHandle kept = ScheduleParallelFor(PoolFillJob{second}, static_cast<int>(second.size()), 3);
        // The pool goes while both jobs may still be queued; completing runs what is left here.
        JobSystem::SetBackend(std::make_shared<InlineJobBackend>());
        kept.Complete();
    }
    int wrong = 0;
    for (int i = 0; i < static_cast<int>(out.size()); ++i) wrong += out[i] != i * 3;
    for (int i = 0; i < static_cast<int>(second.size()); ++i) wrong += second[i] != i * 3;
    EXPECT_EQ(wrong, 0);
    out.Release();
    second.Release();
}

struct ThrowingJob {
    NativeArray<int> out;
    void Execute(int index) const {
        // With batches of 4 this index falls in the batch from 16 to 19, so the exception leaves a
        // batch that is already part done.
        if (index == 17) throw std::runtime_error("batch 17 failed");
        out[index] = 1;
    }
};

TEST_F(ThreadPoolTest, AJobsExceptionComesOutOfCompleteOnceAndThePoolGoesOn) {
    UsePool(3);
    ThrowingJob job{NativeArray<int>::Allocate(200)};
    JobHandle handle = ScheduleParallelFor(job, 200, 4);
    // The exception starts on whichever thread runs the batch and must be carried over to the
    // caller of Complete.
    EXPECT_THROW(handle.Complete(), std::runtime_error);
    // The first call has already handed the exception over, so this one must return normally.
    handle.Complete();
    EXPECT_TRUE(handle.IsCompleted());

    // A new job on the same pool shows that the workers survived the exception; its last index
    // writes 299 * 3 = 897.
    PoolFillJob next{NativeArray<int>::Allocate(300)};
    ScheduleParallelFor(next, 300, 2).Complete();
    EXPECT_EQ(next.out[299], 897);
    job.out.Release();
    next.out.Release();
}

TEST_F(ThreadPoolTest, BadWorkerCountIsAClearError) {
    // Unlike SetWorkerCount, where 0 means every core, the pool's own constructor refuses 0.
    EXPECT_THROW(ThreadPoolJobBackend(0), std::invalid_argument);
    EXPECT_EQ(ThreadPoolJobBackend(3).WorkerCount(), 3);
    EXPECT_GE(ThreadPoolJobBackend::MachineConcurrency(), 1);
}

}  // namespace
}  // namespace coil::jobs
