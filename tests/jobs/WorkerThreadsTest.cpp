// How many worker threads the job system starts, and what it does when it cannot start them.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/jobs/JobSystem.h"
#include "platform/jobs/NativeArray.h"
#include "platform/jobs/TbbJobBackend.h"
#include "platform/jobs/ThreadPoolJobBackend.h"

namespace coil::jobs {
namespace {

struct SquareJob {
    NativeArray<int> out;
    void Execute(int index) const { out[index] = index * index; }
};

bool SquaresRight(int count) {
    SquareJob job{NativeArray<int>::Allocate(static_cast<std::size_t>(count))};
    ScheduleParallelFor(job, count, 1).Complete();
    bool right = true;
    for (int i = 0; i < count; ++i) right = right && job.out[i] == i * i;
    job.out.Release();
    return right;
}

// Restores the calling thread's CPU mask, whatever the test did to it.
class AffinityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CPU_ZERO(&original);
        ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
    }
    void TearDown() override {
        JobSystem::Reset();
        sched_setaffinity(0, sizeof original, &original);
    }
    // Pins this thread (and threads it starts) to the first n allowed CPUs.
    bool Pin(int n) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int i = 0; i < n; ++i) CPU_SET(allowed[static_cast<std::size_t>(i)], &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    }
    cpu_set_t original;
    std::vector<int> allowed;
};

TEST_F(AffinityTest, EveryCoreMeansEveryCoreInTheMaskInBothBackEnds) {
    std::vector<int> sizes{1};
    if (allowed.size() >= 2) sizes.push_back(2);
    for (const int n : sizes) {
        SCOPED_TRACE("pinned to " + std::to_string(n) + " cores");
        ASSERT_TRUE(Pin(n));
        EXPECT_EQ(UsableCores(), n);
        EXPECT_EQ(TbbJobBackend::MachineConcurrency(), n);
        EXPECT_EQ(ThreadPoolJobBackend::MachineConcurrency(), n);
        JobSystem::SetWorkerCount(0);
        EXPECT_EQ(JobSystem::WorkerCount(), n);
        EXPECT_TRUE(SquaresRight(500));
    }
    // An explicit count is still honoured on one core: the threads share it.
    ASSERT_TRUE(Pin(1));
    JobSystem::SetWorkerCount(3);
    EXPECT_EQ(JobSystem::WorkerCount(), 3);
    EXPECT_TRUE(SquaresRight(500));
}

// Sanitizers reserve terabytes of address space up front, so a limit on it cannot be tried there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define COIL_LIMITS_ADDRESS_SPACE 0
#else
#define COIL_LIMITS_ADDRESS_SPACE 1
#endif

// Leaves the process 512 MiB more address space than it has now: far too little for 255 stacks.
void LimitAddressSpace() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    if (pages <= 0) std::_Exit(10);
    const rlim_t limit =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{512} << 20);
    const rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0) std::_Exit(11);
}

TEST(WorkerThreadsDeathTest, ThreadsThatCannotStartMeanJobsRunInlineWithOneLine) {
    if (!COIL_LIMITS_ADDRESS_SPACE)
        GTEST_SKIP() << "a sanitizer build cannot run under an address-space limit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process: the limit must not reach the other tests. Before the fallback, oneTBB
    // ended this process with "pthread_create has failed" (SIGABRT) at the first job.
    EXPECT_EXIT(
        {
            LimitAddressSpace();
            JobSystem::SetWorkerCount(256);
            if (JobSystem::WorkerCount() != 1) std::_Exit(12);
            if (!SquaresRight(2000)) std::_Exit(13);
            // The pool back end, the browser's, refuses as plainly.
            try {
                ThreadPoolJobBackend pool(256);
                std::_Exit(14);
            } catch (const std::system_error&) {
            }
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "^coil: cannot start threads for 256 workers \\([^)\n]+\\); running jobs on the main thread\n$");
}

TEST(WorkerThreadsDeathTest, TheFallbackLineGoesToTheLogSetForIt) {
    if (!COIL_LIMITS_ADDRESS_SPACE)
        GTEST_SKIP() << "a sanitizer build cannot run under an address-space limit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<std::string> lines;
            JobSystem::SetLog([&](const std::string& line) { lines.push_back(line); });
            LimitAddressSpace();
            JobSystem::SetWorkerCount(64);
            std::_Exit(lines.size() == 1 && lines[0].find("for 64 workers") != std::string::npos ? 0 : 15);
        },
        ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace coil::jobs
