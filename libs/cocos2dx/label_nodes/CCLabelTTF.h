#ifndef CC_LABEL_TTF_H
#define CC_LABEL_TTF_H

#include <string>

#include "include/ccTypes.h"
#include "sprite_nodes/CCSprite.h"

namespace cocos2d {

// A line or block of UTF-8 text in a font. The label keeps its text and how it is to be set (font, size,
// colour, stroke, dimensions, alignment); no glyphs are drawn, so it has no texture and its content size
// is its dimensions (0 x 0 unless set).
class CCLabelTTF : public CCSprite {
public:
    // Autoreleased. A null text or font counts as empty.
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize);
    // `dimensions`: the block the text is set in; a height of 0 means as high as the text needs.
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize,
                              const CCSize& dimensions, CCTextAlignment hAlignment);

    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment);

    void setString(const char* text);
    const char* getString() const { return m_string.c_str(); }
    void setFontName(const char* fontName);
    const char* getFontName() const { return m_fontName.c_str(); }
    void setFontSize(float fontSize) { m_fFontSize = fontSize; }
    float getFontSize() const { return m_fFontSize; }
    void setDimensions(const CCSize& dimensions);
    const CCSize& getDimensions() const { return m_tDimensions; }
    void setHorizontalAlignment(CCTextAlignment alignment) { m_hAlignment = alignment; }
    CCTextAlignment getHorizontalAlignment() const { return m_hAlignment; }

    // `updateTexture` asks for the text to be redrawn at once; there is nothing to redraw here.
    void enableStroke(const ccColor3B& strokeColor, float strokeSize, bool updateTexture = true);
    bool isStrokeEnabled() const { return m_bStrokeEnabled; }
    const ccColor3B& getStrokeColor() const { return m_strokeColor; }
    float getStrokeSize() const { return m_fStrokeSize; }

private:
    std::string m_string;
    std::string m_fontName;
    float m_fFontSize = 0;
    CCSize m_tDimensions;
    CCTextAlignment m_hAlignment = kCCTextAlignmentCenter;
    bool m_bStrokeEnabled = false;
    ccColor3B m_strokeColor = ccBLACK;
    float m_fStrokeSize = 0;
};

}  // namespace cocos2d

#endif
