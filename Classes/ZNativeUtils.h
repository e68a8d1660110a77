#ifndef ZELVO_ZNATIVEUTILS_H
#define ZELVO_ZNATIVEUTILS_H

#include <string>

// The portable code's way to the platform. Static operations only; main thread.
class ZNativeUtils {
public:
    // The application's Documents folder followed by "/": the engine's writable path.
    static std::string getDocumentPath();

    // Removes trailing white space in place (isspace in the default locale; bytes from 0x80 never count).
    static std::string& rtrim(std::string& text);

private:
    ZNativeUtils() = delete;
};

#endif
