/*
 * Creates labels and records their text, font, size, dimensions, alignment and stroke; no text is
 * rasterised. Each factory runs initWithString on a fresh label. On failure it releases the label
 * and returns null; otherwise it autoreleases it.
 */
#include "label_nodes/CCLabelTTF.h"

namespace cocos2d {

namespace {
// Copies the C string and turns null into an empty string, so the getters return a valid pointer.
std::string textOrEmpty(const char* text) {
    return text != nullptr ? text : "";
}
}  // namespace

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize) {
    // Zero dimensions give the label a 0 x 0 content size, with text centred.
    return create(text, fontName, fontSize, CCSizeZero, kCCTextAlignmentCenter);
}

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize,
                               const CCSize& dimensions, CCTextAlignment hAlignment) {
    CCLabelTTF* label = new CCLabelTTF();
    // Drops the single reference from new, so a failed label is not leaked.
    if (!label->initWithString(text, fontName, fontSize, dimensions, hAlignment)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize,
                                const CCSize& dimensions, CCTextAlignment hAlignment) {
    if (!CCSprite::init())
        return false;
    // The setters run in order after the sprite init, which would otherwise leave the label
    // without text or font.
    setString(text);
    setFontName(fontName);
    setFontSize(fontSize);
    setDimensions(dimensions);
    setHorizontalAlignment(hAlignment);
    return true;
}

void CCLabelTTF::setString(const char* text) {
    m_string = textOrEmpty(text);
}

void CCLabelTTF::setFontName(const char* fontName) {
    m_fontName = textOrEmpty(fontName);
}

void CCLabelTTF::setDimensions(const CCSize& dimensions) {
    m_tDimensions = dimensions;
    // Content size follows the dimensions, so a label created without dimensions has no size.
    setContentSize(dimensions);
}

void CCLabelTTF::enableStroke(const ccColor3B& strokeColor, float strokeSize, bool updateTexture) {
    (void)updateTexture;
    m_bStrokeEnabled = true;
    // Stroke settings are only stored here; nothing is redrawn.
    m_strokeColor = strokeColor;
    m_fStrokeSize = strokeSize;
}

}  // namespace cocos2d
