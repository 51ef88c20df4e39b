/*
 * Runs parallel-for jobs through JobSystem with an inline back end and with real pools, and checks
 * that the choice does not show in the results. A job is a small struct of NativeArray handles
 * that is copied into the schedule call; its Execute writes to the slots of its own index, and the
 * test reads the shared arrays after the handle has completed. Other tests cover the handle
 * itself: repeated completion, dropping it, and work going on while the main thread is busy. The
 * back end is process-wide state, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/jobs/InlineJobBackend.h"
#include "platform/jobs/JobSystem.h"
#include "platform/jobs/NativeArray.h"
#include "platform/jobs/TbbJobBackend.h"

namespace coil::jobs {
namespace {

// 1 = inline, 2 = smallest real pool, 0 = every core.
const std::vector<int> kWorkerCounts{1, 2, 0};

class JobsTest : public ::testing::Test {
  protected:
    // Without this, the worker count one test chose would carry over into the next.
    void TearDown() override { JobSystem::Reset(); }
};

struct CountJob {
    NativeArray<int> hits;
    NativeArray<std::size_t> thread;
    NativeArray<int> order;
    // A pointer, because an atomic cannot be copied along with the job. The counter belongs to the
    // test and must outlive the run.
    std::atomic<int>* sequence;
    void Execute(int index) const {
        // Adds to the zero that Allocate left, so an index run twice shows as 2 and one left out
        // as 0.
        hits[index] += 1;
        thread[index] = std::hash<std::thread::id>{}(std::this_thread::get_id());
        // Relaxed order is enough: each increment hands out a different number, and increments
        // made by one thread are seen in the order it made them, so later indexes in a batch get
        // higher numbers.
        order[index] = sequence->fetch_add(1, std::memory_order_relaxed);
    }
};

struct Shape {
    int count;
    int batchSize;
};

TEST_F(JobsTest, EveryIndexRunsExactlyOnceInWholeBatches) {
    // The shapes include an empty job, batches larger than the job, and an uneven end: 1000 in
    // batches of 7 gives 142 full ones and a last one of 6.
    const std::vector<Shape> shapes{{0, 1},  {1, 1},  {1, 64},   {7, 16},
                                    {30, 1}, {30, 4}, {1000, 7}, {100000, 64}};
    for (const int workers : kWorkerCounts) {
        JobSystem::SetWorkerCount(workers);
        for (const Shape shape : shapes) {
            SCOPED_TRACE("workers " + std::to_string(workers) + ", count " + std::to_string(shape.count) +
                         ", batch " + std::to_string(shape.batchSize));
            std::atomic<int> sequence{0};
            const std::size_t length = static_cast<std::size_t>(shape.count);
            CountJob job{NativeArray<int>::Allocate(length), NativeArray<std::size_t>::Allocate(length),
                         NativeArray<int>::Allocate(length), &sequence};
            ScheduleParallelFor(job, shape.count, shape.batchSize).Complete();

            // Mistakes are added up and checked once, so a broken run gives one failure instead of
            // thousands.
            int wrong = 0;
            for (int i = 0; i < shape.count; ++i) {
                wrong += job.hits[i] != 1;
                // A batch is handed to one thread and runs in index order.
                const int first = i - i % shape.batchSize;
                // With batches of 7, index 10 has first = 10 - 3 = 7. It must have run on the same
                // thread as index 7 and after index 9. The first index of a batch is skipped, as
                // the batch before it may have run elsewhere or later.
                if (i != first) {
                    wrong += job.thread[i] != job.thread[first] || job.order[i] <= job.order[i - 1];
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(sequence.load(), shape.count);
            job.hits.Release();
            job.thread.Release();
            job.order.Release();
        }
    }
}

// Shaped like the game's use: for each seeker, the nearest of a set of points.
struct NearestJob {
    NativeArray<float> seekers;
    NativeArray<float> points;
    NativeArray<int> nearest;
    NativeArray<float> distance;
    void Execute(int index) const {
        float best = INFINITY;
        int bestIndex = -1;
        for (std::size_t p = 0; p < points.size(); ++p) {
            const float d = std::fabs(points[p] - seekers[index]);
            // The strict comparison keeps the lowest index when two points are equally near, so
            // the answer does not depend on how the work was split. With no points the result
            // stays -1 and infinity.
            if (d < best) {
                best = d;
                bestIndex = static_cast<int>(p);
            }
        }
        nearest[index] = bestIndex;
        distance[index] = best;
    }
};

TEST_F(JobsTest, ResultsAreIdenticalWhateverTheWorkerCount) {
    std::vector<float> seekers(257);
    std::vector<float> points(1001);
    for (std::size_t i = 0; i < seekers.size(); ++i) {
        seekers[i] = std::sin(static_cast<float>(i) * 1.7f) * 100.0f;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i] = std::cos(static_cast<float>(i) * 0.37f) * 100.0f;
    }

    std::vector<std::vector<int>> nearestByWorkers;
    std::vector<std::vector<float>> distanceByWorkers;
    for (const int workers : kWorkerCounts) {
        JobSystem::SetWorkerCount(workers);
        // Execute writes every element of both result arrays, so what they hold at the start
        // cannot affect the comparison.
        NearestJob job{NativeArray<float>::CopyOf(seekers), NativeArray<float>::CopyOf(points),
                       NativeArray<int>::Allocate(seekers.size(), false),
                       NativeArray<float>::Allocate(seekers.size(), false)};
        ScheduleParallelFor(job, static_cast<int>(seekers.size()), 3).Complete();
        // The results are copied out before Release takes the storage away.
        nearestByWorkers.emplace_back(job.nearest.AsSpan().begin(), job.nearest.AsSpan().end());
        distanceByWorkers.emplace_back(job.distance.AsSpan().begin(), job.distance.AsSpan().end());
        job.seekers.Release();
        job.points.Release();
        job.nearest.Release();
        job.distance.Release();
    }
    // Run 0 used one worker, the inline back end, and serves as the reference for the others.
    for (std::size_t run = 1; run < kWorkerCounts.size(); ++run) {
        EXPECT_EQ(nearestByWorkers[run], nearestByWorkers[0]) << "workers " << kWorkerCounts[run];
        // Comparing bytes is stricter than comparing floats: even 0.0 against -0.0 would count as
        // a difference.
        EXPECT_EQ(std::memcmp(distanceByWorkers[run].data(), distanceByWorkers[0].data(),
                              distanceByWorkers[0].size() * sizeof(float)),
                  0)
            << "workers " << kWorkerCounts[run];
    }
}

struct FillJob {
    NativeArray<int> out;
    void Execute(int index) const { out[index] = index * 3; }
};

TEST_F(JobsTest, CompleteIsSafeToRepeatAndOnAnEmptyHandle) {
    // A handle that was never given a job counts as completed, and completing it does nothing.
    JobHandle none;
    EXPECT_TRUE(none.IsCompleted());
    none.Complete();
    none.Complete();

    // The job has no array, so a single call to Execute would write to an unallocated one; a count
    // of 0 must run nothing.
    EXPECT_TRUE(ScheduleParallelFor(FillJob{}, 0, 8).IsCompleted());

    for (const int workers : kWorkerCounts) {
        JobSystem::SetWorkerCount(workers);
        FillJob job{NativeArray<int>::Allocate(500)};
        JobHandle handle = ScheduleParallelFor(job, 500, 16);
        // Both handles stand for the same job, so completing it through one must leave the other
        // completed as well.
        JobHandle copy = handle;
        handle.Complete();
        EXPECT_TRUE(handle.IsCompleted());
        handle.Complete();
        copy.Complete();
        EXPECT_TRUE(copy.IsCompleted());
        // The last index, 499, writes 499 * 3 = 1497.
        EXPECT_EQ(job.out[499], 1497) << "workers " << workers;
        job.out.Release();
    }
}

TEST_F(JobsTest, DroppingAHandleWaitsForItsJob) {
    JobSystem::SetWorkerCount(0);
    auto out = NativeArray<int>::Allocate(20000);
    {
        // The job struct and the handle both go before the work can have finished.
        const JobHandle handle = ScheduleParallelFor(FillJob{out}, static_cast<int>(out.size()), 1);
    }
    // Nothing called Complete, so these reads depend on the handle's destructor having waited for
    // the job.
    int wrong = 0;
    for (int i = 0; i < static_cast<int>(out.size()); ++i) {
        wrong += out[i] != i * 3;
    }
    EXPECT_EQ(wrong, 0);
    out.Release();
}

// Index 0 can only finish once the main thread, back from Schedule, opens the gate.
struct GateJob {
    const std::atomic<bool>* gate;
    NativeArray<int> sawGate;
    void Execute(int index) const {
        if (index == 0) {
            // Bounded so that a back end that runs the job inside Schedule fails instead of hanging.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // The acquire load pairs with the main thread's release store, so whoever sees the
            // gate open also sees what was written before it.
            while (!gate->load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
        }
        // Index 0 records 1 if the gate opened and 0 if it gave up at the deadline.
        sawGate[index] = gate->load(std::memory_order_acquire) ? 1 : 0;
    }
};

TEST_F(JobsTest, JobRunsWhileTheMainThreadWorks) {
    for (const int workers : {2, 0}) {
        JobSystem::SetWorkerCount(workers);
        // A count of 0 can mean one worker on a single-core machine, where the job would sit out
        // its whole deadline, so that case is skipped.
        if (JobSystem::WorkerCount() < 2) {
            continue;
        }
        std::atomic<bool> gate{false};
        GateJob job{&gate, NativeArray<int>::Allocate(30)};
        JobHandle handle = ScheduleParallelFor(job, 30, 1);

        // This cannot race: index 0 is still waiting for a gate that opens further down.
        EXPECT_FALSE(handle.IsCompleted());
        double mainWork = 0.0;
        for (int i = 1; i <= 1000; ++i) {
            mainWork += 1.0 / i;
        }
        gate.store(true, std::memory_order_release);
        handle.Complete();

        // The sum of 1/i up to 1000 is about 7.49; checking it makes the loop's result count.
        EXPECT_GT(mainWork, 7.0);
        EXPECT_EQ(job.sawGate[0], 1) << "workers " << workers;
        job.sawGate.Release();
    }
}

TEST_F(JobsTest, WorkerCountSelectsTheBackEndAndBadSettingsAreClearErrors) {
    JobSystem::SetWorkerCount(1);
    EXPECT_EQ(JobSystem::WorkerCount(), 1);
    JobSystem::SetWorkerCount(3);
    EXPECT_EQ(JobSystem::WorkerCount(), 3);
    JobSystem::SetWorkerCount(0);
    EXPECT_EQ(JobSystem::WorkerCount(), std::max(1, TbbJobBackend::MachineConcurrency()));

    // Each new game asks again: the same count keeps its threads (a page's threads start only
    // between frames, so replacing them within one could wait forever), another count replaces them.
    JobSystem::SetWorkerCount(3);
    // The pointer is kept for its address: finding the same one after the next call shows that the
    // pool was not replaced.
    const IJobBackend* threeWorkers = &JobSystem::Backend();
    JobSystem::SetWorkerCount(3);
    EXPECT_EQ(&JobSystem::Backend(), threeWorkers);
    JobSystem::SetWorkerCount(2);
    EXPECT_EQ(JobSystem::WorkerCount(), 2);
    // The count last asked for was also 2, so comparing counts alone would leave this inline back
    // end in place.
    JobSystem::SetBackend(std::make_shared<InlineJobBackend>());
    JobSystem::SetWorkerCount(2);  // a back end set by hand is never taken for the pool asked for
    EXPECT_EQ(JobSystem::WorkerCount(), 2);

    EXPECT_THROW(JobSystem::SetWorkerCount(-1), std::invalid_argument);
    // FillJob{} has no storage, so these checks must throw before any index runs.
    EXPECT_THROW(ScheduleParallelFor(FillJob{}, -1, 1), std::invalid_argument);
    EXPECT_THROW(ScheduleParallelFor(FillJob{}, 10, 0), std::invalid_argument);
    EXPECT_THROW(JobSystem::SetBackend(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace coil::jobs
