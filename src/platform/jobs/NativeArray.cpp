#include "platform/jobs/NativeArray.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace coil::jobs {

namespace {

constexpr std::size_t kAlignment = 64;
// Freed memory is overwritten first, so a stale read in a build without checks shows garbage, not old data.
[[maybe_unused]] constexpr unsigned char kPoison = 0xDD;  // unused when checks are off

std::atomic<std::size_t> liveAllocations{0};

void FreeMemory(detail::NativeBlock* block) {
    if (block->memory == nullptr) {
        return;
    }
#if COIL_NATIVE_ARRAY_CHECKS
    std::memset(block->memory, kPoison, block->bytes);
#endif
    std::free(block->memory);
    block->memory = nullptr;
    liveAllocations.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

namespace detail {

NativeBlock* AllocateNativeBlock(std::size_t length, std::size_t elementSize, bool zeroFill) {
    if (elementSize != 0 && length > (std::numeric_limits<std::size_t>::max() - kAlignment) / elementSize) {
        throw std::length_error("NativeArray::Allocate: " + std::to_string(length) + " elements of " +
                                std::to_string(elementSize) + " bytes do not fit in memory");
    }
    // aligned_alloc wants a multiple of the alignment; an empty array still gets a block so it counts as
    // created.
    const std::size_t used = length * elementSize;
    const std::size_t bytes = used == 0 ? kAlignment : (used + kAlignment - 1) / kAlignment * kAlignment;
    void* memory = std::aligned_alloc(kAlignment, bytes);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    if (zeroFill) {
        std::memset(memory, 0, bytes);
    }
    auto* block = new NativeBlock;
    block->memory = memory;
    block->bytes = bytes;
    liveAllocations.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void RetainNativeBlock(NativeBlock* block) {
    block->refs.fetch_add(1, std::memory_order_relaxed);
}

void DropNativeBlock(NativeBlock* block) {
    if (block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Nobody can reach the memory any more, released or not.
        FreeMemory(block);
        delete block;
    }
}

bool ReleaseNativeBlock(NativeBlock* block) {
    if (block->released.exchange(true, std::memory_order_acq_rel)) {
        return false;
    }
    FreeMemory(block);
    return true;
}

void NativeArrayFail(const char* what) {
    std::fprintf(stderr, "coil::jobs: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

void NativeArrayIndexFail(std::size_t index, std::size_t length) {
    std::fprintf(stderr, "coil::jobs: NativeArray index %zu out of range (length %zu)\n", index, length);
    std::fflush(stderr);
    std::abort();
}

}  // namespace detail

std::size_t LiveNativeAllocations() {
    return liveAllocations.load(std::memory_order_relaxed);
}

}  // namespace coil::jobs
