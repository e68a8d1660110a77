#include "NSNotificationCenter.h"

#include <algorithm>

#include "PlatformCallLog.h"

NSNotificationCenter* NSNotificationCenter::defaultCenter() {
    static NSNotificationCenter center;
    return &center;
}

void NSNotificationCenter::addObserver(const void* observer, Handler handler, const std::string& name,
                                       const void* object) {
    PlatformCallLog::record("NSNotificationCenter addObserver " + name);
    m_registrations.push_back(Registration{m_nextId++, observer, name, object, std::move(handler)});
}

void NSNotificationCenter::removeObserver(const void* observer) {
    m_registrations.erase(
        std::remove_if(m_registrations.begin(), m_registrations.end(),
                       [observer](const Registration& r) { return r.observer == observer; }),
        m_registrations.end());
}

void NSNotificationCenter::removeObserver(const void* observer, const std::string& name, const void* object) {
    m_registrations.erase(std::remove_if(m_registrations.begin(), m_registrations.end(),
                                         [&](const Registration& r) {
                                             return r.observer == observer && r.name == name &&
                                                    (object == nullptr || r.object == object);
                                         }),
                          m_registrations.end());
}

void NSNotificationCenter::postNotification(const NSNotification& notification) {
    PlatformCallLog::record("NSNotificationCenter post " + notification.name);
    // A copy: a handler may add or remove registrations.
    const std::vector<Registration> registrations = m_registrations;
    for (const Registration& r : registrations) {
        if (r.name != notification.name || (r.object != nullptr && r.object != notification.object.get()))
            continue;
        const bool stillRegistered =
            std::any_of(m_registrations.begin(), m_registrations.end(),
                        [&r](const Registration& current) { return current.id == r.id; });
        if (stillRegistered)
            r.handler(notification);
    }
}
