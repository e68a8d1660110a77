#include "FailingAllocations.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> s_failingFrom{SIZE_MAX};
// Plain values, so that reading them needs no initialisation of the thread's storage.
thread_local bool t_counting = false;
thread_local size_t t_made = 0;
thread_local size_t t_failing = 0;

void* allocate(size_t bytes) noexcept {
    if (bytes >= s_failingFrom.load(std::memory_order_relaxed))
        return nullptr;
    if (t_counting && ++t_made == t_failing)
        return nullptr;
    return malloc(bytes != 0 ? bytes : 1);
}

void* allocateOrThrow(size_t bytes) {
    void* memory = allocate(bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

}  // namespace

FailingAllocations::FailingAllocations(size_t bytes) {
    s_failingFrom.store(bytes, std::memory_order_relaxed);
}

FailingAllocations::~FailingAllocations() {
    s_failingFrom.store(SIZE_MAX, std::memory_order_relaxed);
}

FailingNthAllocation::FailingNthAllocation(size_t nth) {
    t_made = 0;
    t_failing = nth;
    t_counting = true;
}

FailingNthAllocation::~FailingNthAllocation() {
    t_counting = false;
}

size_t FailingNthAllocation::made() const {
    return t_made;
}

void* operator new(size_t bytes) {
    return allocateOrThrow(bytes);
}
void* operator new[](size_t bytes) {
    return allocateOrThrow(bytes);
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
    return allocate(bytes);
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
    return allocate(bytes);
}
void operator delete(void* memory) noexcept {
    free(memory);
}
void operator delete[](void* memory) noexcept {
    free(memory);
}
void operator delete(void* memory, size_t) noexcept {
    free(memory);
}
void operator delete[](void* memory, size_t) noexcept {
    free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    free(memory);
}
