#ifndef ZELVO_ZNATIVEUTILS_H
#define ZELVO_ZNATIVEUTILS_H

#include <string>

// The portable code's way to the platform. Static operations only; main thread. C strings are UTF-8.
class ZNativeUtils {
public:
    // The application's Documents folder followed by "/".
    static std::string getDocumentPath();
    // Shows the page at the address in a web view over the game.
    static void showWebView(const char* address);
    // Plays the movie file of that name from the application's resources, full-screen, skippable.
    static void playMovie(const char* fileName);
    // The channel's session text; when it is empty the channel's login panel is requested as well.
    static std::string getSession();
    // Requests the channel's login panel; returns 1.
    static int showSdk();
    static void showCenter();
    static void openForumUrl();
    static void sendToWeixin(const char*, const char*, int);

    // The game script clears its session key and shows its login scene; the platform's session stays.
    static void logOff();
    static int exitSdk() { return 0; }
    static int exit91Sdk() { return 0; }
    static int getShellVersion() { return 102; }

    // Removes trailing white space in place (isspace in the default locale; bytes from 0x80 never count).
    static std::string& rtrim(std::string& text);

private:
    ZNativeUtils() = delete;
};

#endif
