#include "audio/SimpleAudioEngine.h"

namespace CocosDenshion {

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    static SimpleAudioEngine* const instance = new SimpleAudioEngine();
    return instance;
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    (void)filePath;
    (void)loop;
    m_musicState = State::Playing;
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    (void)releaseData;
    m_musicState = State::Stopped;
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    if (m_musicState == State::Playing) {
        m_musicState = State::Paused;
    }
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    if (m_musicState == State::Paused) {
        m_musicState = State::Playing;
    }
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop) {
    (void)filePath;
    if (++m_lastEffectId == 0) {
        ++m_lastEffectId;
    }
    if (loop) {
        m_effects[m_lastEffectId] = State::Playing;
    }
    return m_lastEffectId;
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) {
    m_effects.erase(soundId);
}

void SimpleAudioEngine::pauseAllEffects() {
    for (auto& effect : m_effects) {
        effect.second = State::Paused;
    }
}

void SimpleAudioEngine::resumeAllEffects() {
    for (auto& effect : m_effects) {
        effect.second = State::Playing;
    }
}

bool SimpleAudioEngine::isEffectPlaying(unsigned int soundId) const {
    const auto it = m_effects.find(soundId);
    return it != m_effects.end() && it->second == State::Playing;
}

}  // namespace CocosDenshion
