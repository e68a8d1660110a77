#ifndef ZELVO_TESTS_CHILDPROCESS_H
#define ZELVO_TESTS_CHILDPROCESS_H

#include <sys/resource.h>

#include <functional>
#include <string>

// Runs body in a forked child and gives back the text it returned. The child ends at once after body,
// without destructors or exit handlers, as a killed process would: what body leaves open stays as it is
// on disk. With a file-size limit, writes beyond it fail (EFBIG) instead of ending the child, as on a
// full disk. "<child failed>" when the child does not end normally or body throws.
std::string runInChild(const std::function<std::string()>& body, rlim_t fileSizeLimit = RLIM_INFINITY);

// Lets the calling child write files of any size again.
void liftFileSizeLimit();

#endif
