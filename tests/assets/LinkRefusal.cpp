#include "LinkRefusal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> refused{false};

}  // namespace

// Takes the place of the C library's link() for the whole test executable, whose code under test is
// linked in statically.
extern "C" int link(const char* from, const char* to) noexcept {
    if (refused) {
        errno = EPERM;
        return -1;
    }
    return linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

namespace assets_test {

LinksRefused::LinksRefused() {
    refused = true;
}

LinksRefused::~LinksRefused() {
    refused = false;
}

}  // namespace assets_test
