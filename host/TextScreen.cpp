#include "TextScreen.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "CCDirector.h"
#include "GUI/CCEditBox/CCEditBox.h"
#include "UIKit.h"
#include "UpdateLayer.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "platform/CCCommon.h"

using namespace cocos2d;

namespace {

TextScreen* s_boxScreen = nullptr;  // the screen that shows message boxes

// Depth first in drawing order, skipping hidden subtrees: what comes later lies on top.
void visitVisible(CCNode* node, const std::function<void(CCNode*)>& visit) {
    if (node == nullptr || !node->isVisible())
        return;
    visit(node);
    for (CCNode* child : node->getChildren())
        visitVisible(child, visit);
}

std::string joined(const std::vector<std::string>& texts) {
    std::string line;
    for (const std::string& text : texts)
        line += (line.empty() ? "" : " | ") + text;
    return line;
}

std::vector<std::string> visibleTexts(CCNode* scene) {
    std::vector<std::string> texts;
    visitVisible(scene, [&texts](CCNode* node) {
        if (CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(node))
            texts.push_back(label->getString());
        if (extension::CCEditBox* box = dynamic_cast<extension::CCEditBox*>(node))
            texts.push_back(std::string("[") + (*box->getText() ? box->getText() : box->getPlaceHolder()) +
                            "]");
    });
    return texts;
}

// What the platform shows over the game: the login panel, then the web views and movies from bottom to
// top, as "login panel", "web view: ADDRESS" and "movie: NAME".
void addPlatformTexts(std::vector<std::string>* texts) {
    if (ChannelAccountService::anyPanelShown())
        texts->push_back("login panel");
    std::function<void(const UIView&)> visit = [&](const UIView& view) {
        for (const std::shared_ptr<UIView>& child : view.subviews()) {
            if (child->isHidden())
                continue;
            if (const UIWebView* web = dynamic_cast<const UIWebView*>(child.get()))
                texts->push_back("web view: " + web->request().URL.absoluteString());
            else if (const MPMoviePlayerView* movie = dynamic_cast<const MPMoviePlayerView*>(child.get()))
                texts->push_back("movie: " + movie->contentURL().lastPathComponent());
            visit(*child);
        }
    };
    if (std::shared_ptr<EAGLView> glView = EAGLView::sharedEGLView())
        visit(*glView);
}

bool isPercentage(const std::string& line) {
    const size_t percent = line.find('%');
    return percent != std::string::npos && percent > 0 &&
           isdigit(static_cast<unsigned char>(line[percent - 1]));
}

std::string withoutDigits(std::string line) {
    line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }),
               line.end());
    return line;
}

}  // namespace

std::string TextScreen::shown(const std::string& line) {
    std::string out;
    for (const char c : line) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[5];
            snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

TextScreen::TextScreen() : m_terminal(isatty(STDERR_FILENO) != 0) {}

TextScreen::~TextScreen() {
    endLine();
    if (m_listening)
        extension::UpdateLayer::setTextsObserver(nullptr);
    if (s_boxScreen == this) {
        CCSetMessageBoxHook(nullptr);
        s_boxScreen = nullptr;
    }
}

void TextScreen::showMessageBoxes() {
    s_boxScreen = this;
    CCSetMessageBoxHook(messageBox);
}

void TextScreen::messageBox(const char* message, const char* title) {
    if (s_boxScreen == nullptr)
        return;
    s_boxScreen->m_boxes.push_back(title);
    s_boxScreen->m_boxes.push_back(message);
    s_boxScreen->refresh();
}

bool TextScreen::dismissMessageBox() {
    if (m_boxes.empty())
        return false;
    m_boxes.resize(m_boxes.size() - 2);
    refresh();
    return true;
}

void TextScreen::listenToUpdateScreens() {
    extension::UpdateLayer::setTextsObserver(
        [this](const std::vector<std::string>& texts) { show(joined(texts)); });
    m_listening = true;
}

void TextScreen::refresh() {
    show(joined(visibleTexts(CCDirector::sharedDirector()->getRunningScene())));
}

void TextScreen::show(std::string labels) {
    if (m_closed)
        return;
    std::vector<std::string> texts;
    if (!labels.empty())
        texts.push_back(std::move(labels));
    addPlatformTexts(&texts);
    // A message box lies over everything.
    texts.insert(texts.end(), m_boxes.begin(), m_boxes.end());
    std::string line = shown(joined(texts));
    if (line == m_line)
        return;
    const bool redraw = m_lineOpen && withoutDigits(line) == withoutDigits(m_line);
    m_line = std::move(line);
    std::string out = redraw ? "\r" : m_lineOpen ? "\n" : "";
    out += "screen: " + (m_line.empty() ? std::string("(no text)") : m_line);
    // Clears what is left of a longer line before.
    if (redraw)
        out += "\033[K";
    m_lineOpen = m_terminal && isPercentage(m_line) && m_line.find("100%") == std::string::npos;
    if (!m_lineOpen)
        out += "\n";
    fwrite(out.data(), 1, out.size(), stderr);
    if (m_then && m_line.find(m_awaited) != std::string::npos) {
        std::function<void()> then = std::move(m_then);
        m_then = nullptr;
        then();
    }
}

bool TextScreen::whenShowing(const std::string& text, std::function<void()> then) {
    if (m_line.find(text) != std::string::npos) {
        then();
        return false;
    }
    m_awaited = text;
    m_then = std::move(then);
    return true;
}

bool TextScreen::stopWaiting(std::string* text) {
    if (!m_then)
        return false;
    m_then = nullptr;
    *text = std::move(m_awaited);
    return true;
}

void TextScreen::endLine() {
    if (m_lineOpen)
        fputc('\n', stderr);
    m_lineOpen = false;
}

void TextScreen::close() {
    endLine();
    m_closed = true;
}

bool TextScreen::topmostMenuItem(CCPoint* centre) {
    CCMenuItem* topmost = nullptr;
    visitVisible(CCDirector::sharedDirector()->getRunningScene(), [&topmost](CCNode* node) {
        CCMenuItem* item = dynamic_cast<CCMenuItem*>(node);
        const CCMenu* menu = item != nullptr ? dynamic_cast<CCMenu*>(item->getParent()) : nullptr;
        if (menu == nullptr || !menu->isEnabled() || !menu->isRunning() || !item->isEnabled())
            return;
        const CCSize size = item->getContentSize();
        if (size.width > 0 && size.height > 0)
            topmost = item;
    });
    if (topmost == nullptr)
        return false;
    const CCSize size = topmost->getContentSize();
    *centre = topmost->convertToWorldSpace(CCPoint(size.width / 2, size.height / 2));
    return true;
}
