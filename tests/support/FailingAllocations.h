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

#endif
