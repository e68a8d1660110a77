#ifndef ZELVO_PLATFORM_UIDEVICE_H
#define ZELVO_PLATFORM_UIDEVICE_H

#include <string>

// The device. The system version is a host setting ("6.1" unless set), made before UIApplicationMain.
class UIDevice {
public:
    static UIDevice* currentDevice();

    const std::string& systemVersion() const { return m_systemVersion; }
    // The version as a number, as a platform string's floatValue reads it: the leading number, 0 when
    // there is none ("5.1.1" gives 5.1).
    float systemVersionFloat() const;

    void setSystemVersion(const std::string& version) { m_systemVersion = version; }

private:
    UIDevice() = default;

    std::string m_systemVersion = "6.1";
};

#endif
