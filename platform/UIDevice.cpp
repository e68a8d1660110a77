#include "UIDevice.h"

#include <cstdlib>

UIDevice* UIDevice::currentDevice() {
    static UIDevice device;
    return &device;
}

// The C library locale stays "C" for the whole process, so the decimal point is always ".".
float UIDevice::systemVersionFloat() const {
    return strtof(m_systemVersion.c_str(), nullptr);
}
