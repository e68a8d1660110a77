#ifndef ZELVO_CONTROLINPUT_H
#define ZELVO_CONTROLINPUT_H

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DueStop;
class TextScreen;

// Line commands for the running application, from standard input or a file. A reader thread posts the
// lines to the main run loop one at a time; the command runs there between frames, and the next line is
// handed over only once the command and what it set off have been delivered, so that a command always
// sees the effect of the one before. A file or pipe is read no further meanwhile. A terminal is read
// ahead, so that a person can end a run that waits: end of input or a "quit" line ends it at once and
// drops a waiting wait-for.
class ControlInput {
public:
    // The longest line taken, its line break not counted; the rest of a longer line is read and dropped,
    // and the line is answered as an unknown command.
    static const size_t kMaxLineBytes = 64 * 1024;

    // A quit handed to the main thread makes `stop` due; the main thread taking it up begins it.
    ControlInput(TextScreen* screen, DueStop* stop) : m_screen(screen), m_stop(stop) {}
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

    // The next line of `source` without its line break, cut after kMaxLineBytes + 1 bytes; false at the
    // end of the input.
    static bool readLine(FILE* source, std::string* line);

    // "-" is standard input; anything else a file. False, with the reason, when it cannot be read.
    bool open(const std::string& source, std::string* error);
    // Main thread, once the application has launched: starts the reader.
    void start();
    // The application loop is over: the reader posts nothing more.
    void close();

    // Main thread: runs one command line; `done` is called once its effect has been delivered (never
    // for quit). An unknown command, bad arguments or a line longer than kMaxLineBytes give one line on
    // standard error.
    void execute(const std::string& line, std::function<void()> done);

private:
    struct Channel;

    static bool isQuit(const std::string& line);
    // The reader thread: reads and hands over lines until the input ends or the channel closes.
    void readCommands(const std::shared_ptr<Channel>& channel, FILE* source, bool terminal);
    // With the channel locked: posts the next line read unless a command is under way.
    void handOver(const std::shared_ptr<Channel>& channel);
    // With the channel locked: drops the lines read, and on the main thread says `why` (unless null),
    // drops a waiting wait-for with one line and quits.
    void endNow(const std::shared_ptr<Channel>& channel, const char* why);

    TextScreen* m_screen;
    DueStop* m_stop;
    FILE* m_source = nullptr;
    std::shared_ptr<Channel> m_channel;
};

#endif
