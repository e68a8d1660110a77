#ifndef ZELVO_TESTS_FAILINGALLOCATIONS_H
#define ZELVO_TESTS_FAILINGALLOCATIONS_H

#include <cstddef>

// While one lives, every allocation of at least `bytes` bytes through operator new, on any thread, finds no
// memory: std::bad_alloc, or null from the nothrow forms. Smaller ones, and malloc (libcurl's, zlib's), go
// on as usual. A test executable that uses it has its operator new and delete pass through it.
class FailingAllocations {
public:
    explicit FailingAllocations(size_t bytes);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// While one lives, the `nth` allocation through operator new on the thread that made it (counting from 1)
// finds no memory, as FailingAllocations' do; 0 fails none. Allocations on other threads go on as usual.
class FailingNthAllocation {
public:
    explicit FailingNthAllocation(size_t nth);
    ~FailingNthAllocation();
    FailingNthAllocation(const FailingNthAllocation&) = delete;
    FailingNthAllocation& operator=(const FailingNthAllocation&) = delete;

    // How many allocations this thread has made since.
    size_t made() const;
};

#endif
