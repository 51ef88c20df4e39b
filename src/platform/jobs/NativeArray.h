#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

// Debug builds check every access; release builds keep the hot path to a plain load.
#ifndef NDEBUG
#define COIL_NATIVE_ARRAY_CHECKS 1
#else
#define COIL_NATIVE_ARRAY_CHECKS 0
#endif

namespace coil::jobs {

namespace detail {

// Shared by every copy of one array, so a release through any copy is seen by all of them.
// The memory goes at Release(); the block itself lives until the last copy is gone.
struct NativeBlock {
    std::atomic<int> refs{1};
    std::atomic<bool> released{false};
    void* memory = nullptr;
    std::size_t bytes = 0;
};

NativeBlock* AllocateNativeBlock(std::size_t length, std::size_t elementSize, bool zeroFill);
void RetainNativeBlock(NativeBlock* block);
void DropNativeBlock(NativeBlock* block);
// Returns false when the block was already released (by this or any other copy).
bool ReleaseNativeBlock(NativeBlock* block);

[[noreturn]] void NativeArrayFail(const char* what);
[[noreturn]] void NativeArrayIndexFail(std::size_t index, std::size_t length);

}  // namespace detail

// Live allocations made by NativeArray and not yet freed; lets a fixed step check it left none behind.
std::size_t LiveNativeAllocations();

// Fixed-length array for job data. Copies are handles to the same storage: a job struct holds one by
// value and writes through it. Memory is 64-byte aligned and freed by Release() (or by the last copy).
template <class T>
class NativeArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "NativeArray holds plain data only: it is filled and copied bytewise");
    static_assert(alignof(T) <= 64, "NativeArray memory is 64-byte aligned");

  public:
    NativeArray() = default;

    static NativeArray Allocate(std::size_t length, bool zeroFill = true) {
        NativeArray array;
        array.block = detail::AllocateNativeBlock(length, sizeof(T), zeroFill);
        array.items = static_cast<T*>(array.block->memory);
        array.length = length;
        return array;
    }

    static NativeArray CopyOf(std::span<const T> source) {
        NativeArray array = Allocate(source.size(), false);
        if (!source.empty()) {
            std::memcpy(array.items, source.data(), source.size_bytes());
        }
        return array;
    }

    NativeArray(const NativeArray& other) : block(other.block), items(other.items), length(other.length) {
        if (block != nullptr) {
            detail::RetainNativeBlock(block);
        }
    }

    NativeArray(NativeArray&& other) noexcept
        : block(std::exchange(other.block, nullptr)),
          items(std::exchange(other.items, nullptr)),
          length(std::exchange(other.length, 0)) {}

    NativeArray& operator=(NativeArray other) noexcept {
        std::swap(block, other.block);
        std::swap(items, other.items);
        std::swap(length, other.length);
        return *this;
    }

    ~NativeArray() {
        if (block != nullptr) {
            detail::DropNativeBlock(block);
        }
    }

    // Frees the memory for every copy. A never-allocated array has nothing to free.
    void Release() {
        if (block == nullptr) {
            return;
        }
        const bool first = detail::ReleaseNativeBlock(block);
        if (COIL_NATIVE_ARRAY_CHECKS && !first) {
            detail::NativeArrayFail("NativeArray released twice");
        }
        items = nullptr;
        length = 0;
    }

    bool IsCreated() const { return block != nullptr && !block->released.load(std::memory_order_acquire); }

    std::size_t size() const { return length; }

    T& operator[](std::size_t index) const {
#if COIL_NATIVE_ARRAY_CHECKS
        CheckAlive();
        if (index >= length) {
            detail::NativeArrayIndexFail(index, length);
        }
#endif
        return items[index];
    }

    T* data() const {
#if COIL_NATIVE_ARRAY_CHECKS
        CheckAlive();
#endif
        return items;
    }

    std::span<T> AsSpan() const {
        return {data(), length};
    }

  private:
#if COIL_NATIVE_ARRAY_CHECKS
    void CheckAlive() const {
        if (block == nullptr) {
            detail::NativeArrayFail("NativeArray used before Allocate");
        }
        if (block->released.load(std::memory_order_acquire)) {
            detail::NativeArrayFail(
                "NativeArray used after Release (a copy held by a job still points at it)");
        }
    }
#endif

    detail::NativeBlock* block = nullptr;
    T* items = nullptr;
    std::size_t length = 0;
};

}  // namespace coil::jobs
