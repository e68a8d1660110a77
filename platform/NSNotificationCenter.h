#ifndef ZELVO_PLATFORM_NSNOTIFICATIONCENTER_H
#define ZELVO_PLATFORM_NSNOTIFICATIONCENTER_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A notification holds its sender, so that an observer comparing senders never meets a reused address.
struct NSNotification {
    std::string name;
    std::shared_ptr<void> object;
};

// Observers by name and sender. A notification reaches, in the order they were added, the observers of
// its name whose sender is null (any) or the notification's. Main thread only: notifications are posted
// and delivered there.
class NSNotificationCenter {
public:
    typedef std::function<void(const NSNotification&)> Handler;

    static NSNotificationCenter* defaultCenter();

    // `observer` only identifies the registration for removal. Added twice, it is called twice.
    void addObserver(const void* observer, Handler handler, const std::string& name, const void* object);
    // Every registration of the observer; or those for the name and sender (null: any).
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name, const void* object);

    // Calls the observers before it returns; one removed by an earlier observer's call is not called.
    void postNotification(const NSNotification& notification);

private:
    NSNotificationCenter() = default;

    struct Registration {
        int id;
        const void* observer;
        std::string name;
        const void* object;
        Handler handler;
    };

    std::vector<Registration> m_registrations;
    int m_nextId = 1;
};

#endif
