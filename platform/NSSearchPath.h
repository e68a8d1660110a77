#ifndef ZELVO_PLATFORM_NSSEARCHPATH_H
#define ZELVO_PLATFORM_NSSEARCHPATH_H

#include <string>
#include <vector>

enum NSSearchPathDirectory { NSDocumentDirectory = 9 };
enum NSSearchPathDomainMask { NSUserDomainMask = 1 };

// The application's Documents folder, without a trailing "/". The host sets it before UIApplicationMain
// (and creates it); until then it is $HOME/Documents, or /tmp/Documents when HOME is unset.
void NSSetDocumentDirectory(const std::string& path);

// One entry for the Documents folder in the user domain, none for anything else. With expandTilde a
// leading "~" stands for $HOME.
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domains,
                                                             bool expandTilde);

#endif
