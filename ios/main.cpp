#include <new>

#include "HostSession.h"
#include "StopAtOnce.h"
#include "UIApplication.h"

int main(int argc, char* argv[]) {
    try {
        // The host session stands where the iOS entry keeps its outer autorelease pool: made before the
        // application loop and let go after it. It prepares the process from the command line.
        HostSession session(argc, argv);
        if (!session.ready())
            return session.exitStatus();
        const int status = UIApplicationMain(argc, argv, nullptr, "AppController");
        return status != 0 ? status : session.exitStatus();
    } catch (const std::bad_alloc&) {
        // Outside the loop, which takes the ones inside it.
        stopAtOnce("out of memory: the main thread");
    }
}
