#ifndef ZELVO_TEXTSCREEN_H
#define ZELVO_TEXTSCREEN_H

#include <functional>
#include <string>
#include <vector>

#include "cocoa/CCGeometry.h"

// The screen as a person at a terminal reads it: the texts of the visible labels and edit boxes (an edit
// box as its text, or its placeholder while it is empty, in brackets), in drawing order, what the platform
// shows over the game (login panel, web view address, movie name), then the title and message of each
// open message box, as one line. Whenever the line changes, "screen: " and the line go to standard error;
// before anything is shown the line is empty. The line is shown with a line break inside a text as "\n"
// and every other control byte (0x00 to 0x1F, 0x7F) as "\xHH", so that no text can move the cursor or
// break the line. When standard error is a terminal, a percentage that moves
// is redrawn in place rather than given a line per step. Main thread only.
class TextScreen {
public:
    TextScreen();
    ~TextScreen();
    TextScreen(const TextScreen&) = delete;
    TextScreen& operator=(const TextScreen&) = delete;

    // The update screen tells its texts as they change, also those that a frame later are gone (an
    // error text right before the game's scripts replace the scene).
    void listenToUpdateScreens();
    // Message boxes show on this screen until they are dismissed, in place of the engine's standard-error
    // line. One screen at a time.
    void showMessageBoxes();
    // Closes the message box on top; false when none is open.
    bool dismissMessageBox();
    // Reads the running scene; after every frame, for the screens that the scripts build.
    void refresh();
    // As shown.
    const std::string& line() const { return m_line; }

    // `then` runs as soon as the line as shown contains `text`: at once when it does already, else from
    // the refresh that first shows it; true when it waits. One waiter at a time; a new one replaces the old.
    bool whenShowing(const std::string& text, std::function<void()> then);
    // Forgets the waiter without running it; false when there is none, else true with the text it awaited.
    bool stopWaiting(std::string* text);
    // Ends a percentage line that a terminal shows redrawn in place, before other output follows.
    void endLine();
    // Ends the line, and shows nothing more: the run is stopping.
    void close();

    // A text as the line shows it: a line break as "\n", every other control byte as "\xHH".
    static std::string shown(const std::string& text);

    // The centre, in world coordinates, of the topmost visible and enabled menu item of the running
    // scene; false when there is none.
    static bool topmostMenuItem(cocos2d::CCPoint* centre);

private:
    // Writes the labels, the platform's texts and the message boxes as the line and tells the waiter,
    // unless it is the line shown already.
    void show(std::string labels);

    static void messageBox(const char* message, const char* title);

    // At a terminal a percentage below 100 is redrawn on one line: the line stays open meanwhile.
    const bool m_terminal;
    bool m_lineOpen = false;
    bool m_listening = false;
    bool m_closed = false;
    std::vector<std::string> m_boxes;  // title, message, title, message, ...
    std::string m_line;
    std::string m_awaited;
    std::function<void()> m_then;
};

#endif
