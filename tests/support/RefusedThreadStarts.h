#ifndef ZELVO_TESTS_REFUSEDTHREADSTARTS_H
#define ZELVO_TESTS_REFUSEDTHREADSTARTS_H

// While one lives, no std::thread starts from the thread that made it: the system refuses the thread
// (EAGAIN), as it does when threads or memory run out. Other threads, and threads that the C libraries
// start, are not touched. A test executable that uses it has its pthread_create pass through it.
class RefusedThreadStarts {
public:
    RefusedThreadStarts();
    ~RefusedThreadStarts();
    RefusedThreadStarts(const RefusedThreadStarts&) = delete;
    RefusedThreadStarts& operator=(const RefusedThreadStarts&) = delete;
};

#endif
