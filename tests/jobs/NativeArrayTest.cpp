/*
 * Checks the lifetime rules of NativeArray, a handle whose copies share one block of storage.
 * Tests allocate, copy and release through different handles, and watch IsCreated and the count of
 * live allocations to see when the storage goes. In debug builds a table of misuses also runs,
 * each expected to abort with its own message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/jobs/JobSystem.h"
#include "platform/jobs/NativeArray.h"

namespace coil::jobs {
namespace {

TEST(NativeArray, AllocateGivesZeroedAlignedMemoryAndCopyOfCopies) {
    auto zeroed = NativeArray<float>::Allocate(37);
    ASSERT_TRUE(zeroed.IsCreated());
    EXPECT_EQ(zeroed.size(), 37u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(zeroed.data()) % 64, 0u);
    for (std::size_t i = 0; i < zeroed.size(); ++i) {
        EXPECT_EQ(zeroed[i], 0.0f) << i;
    }

    const std::vector<int> source{4, -1, 9};
    auto copied = NativeArray<int>::CopyOf(source);
    EXPECT_EQ(std::vector<int>(copied.AsSpan().begin(), copied.AsSpan().end()), source);

    // An array of length 0 still counts as created, which sets it apart from a handle that was
    // never allocated.
    auto empty = NativeArray<int>::CopyOf({});
    EXPECT_TRUE(empty.IsCreated());
    EXPECT_EQ(empty.size(), 0u);

    zeroed.Release();
    copied.Release();
    empty.Release();
}

TEST(NativeArray, CopiesShareStorageAndSeeARelease) {
    // Counts are compared with this starting value, so arrays alive elsewhere in the process do
    // not matter.
    const std::size_t before = LiveNativeAllocations();
    auto original = NativeArray<int>::Allocate(4);
    NativeArray<int> copy = original;
    copy[2] = 7;
    EXPECT_EQ(original[2], 7);
    EXPECT_EQ(original.data(), copy.data());
    EXPECT_EQ(LiveNativeAllocations(), before + 1);

    copy.Release();
    EXPECT_FALSE(copy.IsCreated());
    EXPECT_FALSE(original.IsCreated());
    EXPECT_EQ(LiveNativeAllocations(), before);
}

TEST(NativeArray, NeverAllocatedReleaseIsANoOpAndTheLastCopyFreesAForgottenArray) {
    const std::size_t before = LiveNativeAllocations();
    NativeArray<int> none;
    EXPECT_FALSE(none.IsCreated());
    none.Release();
    EXPECT_FALSE(none.IsCreated());

    {
        // Nobody calls Release here; the storage must go when the second of the two handles leaves
        // the scope.
        auto forgotten = NativeArray<double>::Allocate(100);
        NativeArray<double> copy = forgotten;
        EXPECT_EQ(LiveNativeAllocations(), before + 1);
    }
    EXPECT_EQ(LiveNativeAllocations(), before);
}

TEST(NativeArray, ImpossibleLengthIsAClearError) {
    // At 8 bytes an element this length needs about twice what size_t can hold, so it must be
    // refused before the byte count is multiplied out and wraps.
    EXPECT_THROW(NativeArray<double>::Allocate(std::numeric_limits<std::size_t>::max() / 4),
                 std::length_error);
}

#ifndef NDEBUG

struct ReadJob {
    NativeArray<int> values;
    NativeArray<int> out;
    // Execute is const, yet it can write: a const handle still gives access to elements that can
    // be changed.
    void Execute(int index) const { out[index] = values[index]; }
};

void ReadReleasedThroughJobCopy() {
    JobSystem::SetWorkerCount(0);
    auto values = NativeArray<int>::Allocate(64);
    // The job takes its own copy of the handle before the release, so the workers find the storage
    // gone only when they read through that copy.
    const ReadJob job{values, NativeArray<int>::Allocate(64)};
    values.Release();
    ScheduleParallelFor(job, 64, 1).Complete();
}

void ReleaseThroughTwoCopies() {
    auto values = NativeArray<int>::Allocate(4);
    NativeArray<int> copy = values;
    values.Release();
    copy.Release();
}

void ReleaseTwice() {
    auto values = NativeArray<int>::Allocate(4);
    values.Release();
    // The handle was allocated once, so this is an error, unlike Release on a handle that never
    // was.
    values.Release();
}

void WritePastTheEnd() {
    auto values = NativeArray<int>::Allocate(4);
    values[4] = 1;
}

void WriteNeverAllocated() {
    NativeArray<int> none;
    none[0] = 1;
}

struct Misuse {
    const char* name;
    void (*run)();
    const char* message;
};

// Each misuse runs in its own child process and must end it with a message saying what went wrong.
TEST(NativeArrayDeathTest, MisuseAbortsInDebugBuilds) {
    // This style starts the test program afresh for each death test instead of going on from a
    // bare fork, which matters because one case starts worker threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Misuse cases[] = {
        {"read after release through a job's copy", ReadReleasedThroughJobCopy, "used after Release"},
        {"release through two copies", ReleaseThroughTwoCopies, "released twice"},
        {"release twice", ReleaseTwice, "released twice"},
        {"index past the end", WritePastTheEnd, "index 4 out of range \\(length 4\\)"},
        {"never allocated", WriteNeverAllocated, "before Allocate"},
    };
    for (const Misuse& misuse : cases) {
        // The message is a regular expression matched against the child's stderr, which is why the
        // table escapes the parentheses.
        EXPECT_DEATH(misuse.run(), misuse.message) << misuse.name;
    }
}

#endif

}  // namespace
}  // namespace coil::jobs
