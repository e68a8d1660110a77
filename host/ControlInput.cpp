#include "ControlInput.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "CCDirector.h"
#include "DueStop.h"
#include "GUI/CCEditBox/CCEditBox.h"
#include "TextScreen.h"
#include "UIKit.h"
#include "audio/SimpleAudioEngine.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "platform/CCRunLoop.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace cocos2d;

struct ControlInput::Channel {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> waiting;  // read, not handed to the main thread
    bool busy = false;                // a command is handed over and its effect is still to come
    bool closed = false;
};

namespace {

typedef std::function<void()> Done;
// Returns false when the arguments do not fit; then `done` has not been taken.
typedef bool (*Handler)(const std::vector<std::string>& args, const std::string& rest, TextScreen* screen,
                        Done& done);

struct Command {
    const char* name;
    const char* arguments;
    const char* help;
    Handler handler;
};

std::string synopsis(const Command& command) {
    return std::string(command.name) + (command.arguments[0] != '\0' ? " " : "") + command.arguments;
}

void report(const std::string& text) {
    const std::string line = text + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
}

// At most the first 80 characters, cut between whole UTF-8 sequences, then shown as the screen line shows
// a text, so that no byte of the input can move the terminal's cursor.
std::string quoted(const std::string& line) {
    size_t end = 0;
    for (int characters = 0; end < line.size() && characters < 80; ++characters) {
        ++end;
        while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            ++end;
    }
    return "\"" + TextScreen::shown(line.substr(0, end)) + (end < line.size() ? "\"..." : "\"");
}

// Later than anything the command has posted, so `done` means delivered.
void finish(Done& done) {
    CCRunLoop::sharedRunLoop()->post(std::move(done));
}

bool parseNumber(const std::string& text, float* out) {
    char* end = nullptr;
    errno = 0;
    *out = strtof(text.c_str(), &end);
    return !text.empty() && *end == '\0' && errno == 0;
}

// A tap on a platform view over the game (web view overlay, movie skip button) stays there. The engine's
// world is the screen's pixels, origin bottom-left; the views' points are landscape, origin top-left.
bool tapPlatformView(const CCPoint& world) {
    std::shared_ptr<EAGLView> glView = EAGLView::sharedEGLView();
    if (!glView)
        return false;
    UIScreen* screen = UIScreen::mainScreen();
    const CGFloat height = screen->pixelSize(UIInterfaceOrientationLandscapeRight).height;
    const CGPoint point{world.x / screen->scale(), (height - world.y) / screen->scale()};
    std::shared_ptr<UIView> view = glView->hitTestSubviews(point);
    if (!view)
        return false;
    view->tap();
    return true;
}

const char kNoPanel[] = "control: the login panel is not shown";
const char kNoLogin[] = "control: no login to log out of";

// The login panel's answers, and the account service's log-out.
template <bool (*deliver)(const std::string&)>
bool panelWithToken(const std::vector<std::string>& args, const std::string&, TextScreen*, Done& done) {
    if (args.size() != 1)
        return false;
    if (!deliver(args[0]))
        report(kNoPanel);
    finish(done);
    return true;
}

template <bool (*deliver)(), const char* failure>
bool accountCommand(const std::vector<std::string>& args, const std::string&, TextScreen*, Done& done) {
    if (!args.empty())
        return false;
    if (!deliver())
        report(failure);
    finish(done);
    return true;
}

template <void (UIApplication::*event)()>
bool simulate(const std::vector<std::string>& args, const std::string&, TextScreen*, Done& done) {
    if (!args.empty())
        return false;
    (UIApplication::sharedApplication()->*event)();
    finish(done);
    return true;
}

bool press(const std::vector<std::string>& args, const std::string&, TextScreen* screen, Done& done) {
    if (!args.empty())
        return false;
    // A message box lies over everything: its button takes the press.
    CCPoint centre;
    if (!screen->dismissMessageBox()) {
        if (TextScreen::topmostMenuItem(&centre))
            CCDirector::sharedDirector()->getTouchDispatcher()->dispatchTap(centre);
        else
            report("control: there is no menu item to press");
    }
    finish(done);
    return true;
}

const Command kCommands[] = {
    {"tap", "X Y",
     "a touch that begins and ends at engine world coordinates X Y (960 x 640, origin bottom-left); a web "
     "view or movie over the game takes it first",
     [](const std::vector<std::string>& args, const std::string&, TextScreen*, Done& done) {
         CCPoint point;
         if (args.size() != 2 || !parseNumber(args[0], &point.x) || !parseNumber(args[1], &point.y))
             return false;
         if (!tapPlatformView(point))
             CCDirector::sharedDirector()->getTouchDispatcher()->dispatchTap(point);
         finish(done);
         return true;
     }},
    {"press", "",
     "closes the open message box, else taps the topmost visible menu item, such as a dialog's button; an "
     "empty line does the same",
     press},
    {"type", "TEXT",
     "sets the text of the edit box that has the focus (a tap on a box gives it), else of the last one made; "
     "TEXT is the rest of the line",
     [](const std::vector<std::string>&, const std::string& rest, TextScreen* screen, Done& done) {
         if (extension::CCEditBox* box = extension::CCEditBox::typingTarget()) {
             box->setText(rest.c_str());
             screen->refresh();
         } else {
             report("control: there is no edit box to type into");
         }
         finish(done);
         return true;
     }},
    {"key", "back|menu", "the device's back or menu key",
     [](const std::vector<std::string>& args, const std::string&, TextScreen*, Done& done) {
         if (args.size() != 1 || (args[0] != "back" && args[0] != "menu"))
             return false;
         CCDirector::sharedDirector()->getKeypadDispatcher()->dispatchKeypadMSG(
             args[0] == "back" ? kTypeBackClicked : kTypeMenuClicked);
         finish(done);
         return true;
     }},
    {"login", "TOKEN", "the shown login panel delivers a login with TOKEN",
     panelWithToken<ChannelAccountService::panelLogin>},
    {"quick", "TOKEN", "the shown login panel delivers a quick game with TOKEN",
     panelWithToken<ChannelAccountService::panelQuickGame>},
    {"close-panel", "", "the shown login panel closes without a login",
     accountCommand<ChannelAccountService::panelClose, kNoPanel>},
    {"logout", "", "the channel's account service logs out of the login it delivered last",
     accountCommand<ChannelAccountService::logOut, kNoLogin>},
    {"end-movie", "", "the playing movie reaches its end now",
     [](const std::vector<std::string>& args, const std::string&, TextScreen*, Done& done) {
         if (!args.empty())
             return false;
         if (MPMoviePlayerController::endAllPlayback() == 0)
             report("control: no movie is playing");
         finish(done);
         return true;
     }},
    {"resign", "", "the application resigns active (a call, the notification centre)",
     simulate<&UIApplication::simulateResignActive>},
    {"activate", "", "the application becomes active again", simulate<&UIApplication::simulateBecomeActive>},
    {"background", "", "the application enters the background",
     simulate<&UIApplication::simulateEnterBackground>},
    {"foreground", "", "the application returns to the foreground",
     simulate<&UIApplication::simulateEnterForeground>},
    {"memory-warning", "", "the system warns of low memory", simulate<&UIApplication::simulateMemoryWarning>},
    {"quit", "", "the application terminates",
     [](const std::vector<std::string>& args, const std::string&, TextScreen*, Done&) {
         if (!args.empty())
             return false;
         UIApplication::sharedApplication()->terminate();
         return true;
     }},
    {"status", "", "one line: frames drawn, director paused or running, animation, music, application state",
     [](const std::vector<std::string>& args, const std::string&, TextScreen*, Done& done) {
         if (!args.empty())
             return false;
         CCDirector* director = CCDirector::sharedDirector();
         static const char* const kStates[] = {"active", "inactive", "background"};
         char line[200];
         snprintf(line, sizeof line, "status: frames=%u director=%s animation=%s music=%s app=%s",
                  director->getTotalFrames(), director->isPaused() ? "paused" : "running",
                  director->isAnimating() ? "on" : "off",
                  CocosDenshion::SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying() ? "playing"
                                                                                               : "silent",
                  kStates[UIApplication::sharedApplication()->applicationState()]);
         report(line);
         finish(done);
         return true;
     }},
    {"wait-for", "TEXT", "takes the next command only once the screen line contains TEXT",
     [](const std::vector<std::string>&, const std::string& rest, TextScreen* screen, Done& done) {
         if (rest.empty())
             return false;
         if (screen->whenShowing(rest, [done]() mutable { finish(done); }))
             report("control: waiting for the screen to show \"" + TextScreen::shown(rest) + "\"");
         return true;
     }},
};

}  // namespace

ControlInput::~ControlInput() {
    close();
}

std::string ControlInput::usage() {
    std::string text =
        "Control commands (--control), one a line of at most " + std::to_string(kMaxLineBytes) +
        " bytes (a longer line is an unknown command),\neach run between frames once the one before has "
        "taken effect; lines starting with # are comments.\nAt a terminal, Ctrl-D or a quit line ends the "
        "run at once, also while a wait-for waits:\n";
    for (const Command& command : kCommands) {
        text += "  " + synopsis(command) + "\n      " + command.help + "\n";
    }
    return text;
}

bool ControlInput::open(const std::string& source, std::string* error) {
    if (source == "-") {
        m_source = stdin;
        return true;
    }
    m_source = fopen(source.c_str(), "r");
    if (m_source == nullptr) {
        *error = "cannot read the control input \"" + source + "\": " + strerror(errno);
        return false;
    }
    return true;
}

bool ControlInput::readLine(FILE* source, std::string* line) {
    line->clear();
    bool any = false;
    size_t length = 0;
    // Byte by byte: a line may hold NUL bytes, and only its first bytes are kept however long it runs.
    for (int c; (c = getc_unlocked(source)) != EOF; ++length) {
        any = true;
        if (c == '\n')
            break;
        if (line->size() <= kMaxLineBytes)
            line->push_back(static_cast<char>(c));
    }
    // "\r\n" ends a line as "\n" does.
    if (length == line->size() && !line->empty() && line->back() == '\r')
        line->pop_back();
    return any;
}

void ControlInput::start() {
    if (m_source == nullptr || m_channel)
        return;
    m_channel = std::make_shared<Channel>();
    std::shared_ptr<Channel> channel = m_channel;
    FILE* source = m_source;
    // A person at a terminal may end the run while a command waits; a file or pipe is read one command at
    // a time, so that each line sees the effect of the one before.
    const bool terminal = isatty(fileno(source)) != 0;
    // Detached: it may sit in a read that never returns when the application ends.
    try {
        std::thread([this, channel, source, terminal] {
            runWorker("the control input's reader thread", [&] { readCommands(channel, source, terminal); });
        }).detach();
    } catch (const std::system_error& error) {
        // The run could be neither steered nor ended as its control input says.
        CCRunLoop::sharedRunLoop()->fail("the control input's reader thread cannot start", error.what());
    }
}

void ControlInput::readCommands(const std::shared_ptr<Channel>& channel, FILE* source, bool terminal) {
    std::string line;
    while (readLine(source, &line)) {
        std::unique_lock<std::mutex> lock(channel->mutex);
        if (channel->closed)
            return;
        if (terminal && isQuit(line)) {
            endNow(channel, nullptr);
            return;
        }
        channel->waiting.push_back(line);
        handOver(channel);
        if (!terminal) {
            channel->changed.wait(
                lock, [&channel] { return channel->closed || (!channel->busy && channel->waiting.empty()); });
        }
    }
    // Ctrl-D at a terminal: the person is done. A file or pipe that ends leaves the run going.
    if (terminal && feof(source)) {
        std::lock_guard<std::mutex> lock(channel->mutex);
        endNow(channel, "control: end of input");
    }
}

void ControlInput::handOver(const std::shared_ptr<Channel>& channel) {
    if (channel->busy || channel->waiting.empty() || channel->closed)
        return;
    channel->busy = true;
    std::string line = std::move(channel->waiting.front());
    channel->waiting.pop_front();
    CCRunLoop::sharedRunLoop()->post([this, channel, line] {
        execute(line, [this, channel] {
            std::lock_guard<std::mutex> lock(channel->mutex);
            channel->busy = false;
            handOver(channel);
            channel->changed.notify_all();
        });
    });
    if (isQuit(line))
        m_stop->due();
}

void ControlInput::endNow(const std::shared_ptr<Channel>& channel, const char* why) {
    if (channel->closed)
        return;
    channel->waiting.clear();
    CCRunLoop::sharedRunLoop()->post([this, why] {
        m_screen->endLine();
        if (why != nullptr)
            report(why);
        std::string awaited;
        if (m_screen->stopWaiting(&awaited))
            report("control: wait-for " + quoted(awaited) + " dropped");
        execute("quit", [] {});
    });
    m_stop->due();
}

void ControlInput::close() {
    if (!m_channel)
        return;
    std::lock_guard<std::mutex> lock(m_channel->mutex);
    m_channel->closed = true;
    m_channel->changed.notify_all();
}

ControlInput::Line ControlInput::parse(const std::string& line) {
    Line parsed;
    std::istringstream words(line);
    words >> parsed.name;
    for (std::string word; words >> word;)
        parsed.args.push_back(word);
    if (!parsed.name.empty()) {
        parsed.rest = line.substr(line.find(parsed.name) + parsed.name.size());
        parsed.rest.erase(0, parsed.rest.find_first_not_of(" \t"));
    }
    return parsed;
}

bool ControlInput::isQuit(const std::string& line) {
    if (line.size() > kMaxLineBytes)
        return false;
    const Line parsed = parse(line);
    return parsed.name == "quit" && parsed.args.empty();
}

void ControlInput::execute(const std::string& line, std::function<void()> done) {
    if (isQuit(line))
        m_stop->begun();
    // What the command writes starts on a line of its own.
    m_screen->endLine();
    // A line beyond the bound was cut short as it was read: no command, whatever it begins with.
    const bool whole = line.size() <= kMaxLineBytes;
    const Line parsed = whole ? parse(line) : Line();
    if (whole && parsed.name.empty()) {
        press({}, "", m_screen, done);
        return;
    }
    if (whole && parsed.name[0] == '#') {
        finish(done);
        return;
    }
    const Command* command = nullptr;
    for (const Command& candidate : kCommands) {
        if (whole && parsed.name == candidate.name)
            command = &candidate;
    }
    if (command == nullptr)
        report("control: unknown command " + quoted(line));
    else if (command->handler(parsed.args, parsed.rest, m_screen, done))
        return;
    else
        report("control: usage: " + synopsis(*command));
    finish(done);
}
