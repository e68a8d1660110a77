#ifndef ZELVO_CONTROLINPUT_H
#define ZELVO_CONTROLINPUT_H

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TextScreen;

// Line commands for the running application, from standard input or a file. A reader thread takes one
// line at a time and posts it to the main run loop; the command runs there between frames, and the next
// line is taken only once the command and what it set off have been delivered, so that a command always
// sees the effect of the one before.
class ControlInput {
public:
    explicit ControlInput(TextScreen* screen) : m_screen(screen) {}
    ~ControlInput();
    ControlInput(const ControlInput&) = delete;
    ControlInput& operator=(const ControlInput&) = delete;

    // The list of commands for --help.
    static std::string usage();

    // A control line taken apart: its first word (empty for a blank line), the words after it, and the
    // text after the first word without its leading blanks, which keeps the spacing inside it.
    struct Line {
        std::string name;
        std::vector<std::string> args;
        std::string rest;
    };
    static Line parse(const std::string& line);

    // "-" is standard input; anything else a file. False, with the reason, when it cannot be read.
    bool open(const std::string& source, std::string* error);
    // Main thread, once the application has launched: starts the reader.
    void start();
    // The application loop is over: the reader posts nothing more.
    void close();

    // Main thread: runs one command line; `done` is called once its effect has been delivered (never
    // for quit). An unknown command or bad arguments give one line on standard error.
    void execute(const std::string& line, std::function<void()> done);

private:
    struct Channel;

    TextScreen* m_screen;
    FILE* m_source = nullptr;
    std::shared_ptr<Channel> m_channel;
};

#endif
