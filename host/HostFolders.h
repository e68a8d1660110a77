#ifndef ZELVO_HOSTFOLDERS_H
#define ZELVO_HOSTFOLDERS_H

#include <string>

// The folders the host is given: the bundle, which must exist, and the Documents folder, which is made
// when missing and must take files.

// The absolute form of an existing folder; empty, with errno set, when it is not one.
std::string existingFolder(const std::string& path);

// The absolute form of the Documents folder, made with its missing parents and tried with a file that is
// created, written and removed there. Empty when it cannot be used: `failure` then names the step that
// failed, the path it failed on and the system's reason.
std::string prepareDocumentsFolder(const std::string& path, std::string* failure);

#endif
