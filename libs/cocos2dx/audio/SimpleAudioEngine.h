#ifndef SIMPLE_AUDIO_ENGINE_H
#define SIMPLE_AUDIO_ENGINE_H

#include <map>

namespace CocosDenshion {

// The audio engine's playing and paused state, without sound output. Having no output, an effect that
// does not loop ends as soon as it starts; a looping one plays until stopped. Pausing and resuming keep
// each sound where it was: what was stopped before a pause stays stopped after the resume.
// Main thread only.
class SimpleAudioEngine {
public:
    // Created on first use and never destroyed.
    static SimpleAudioEngine* sharedEngine();

    SimpleAudioEngine() = default;

    void playBackgroundMusic(const char* filePath, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return m_musicState == State::Playing; }

    // Returns the effect's id, never 0.
    unsigned int playEffect(const char* filePath, bool loop = false);
    void stopEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    bool isEffectPlaying(unsigned int soundId) const;

private:
    enum class State { Stopped, Playing, Paused };

    State m_musicState = State::Stopped;
    std::map<unsigned int, State> m_effects;  // looping effects only; an entry is Playing or Paused
    unsigned int m_lastEffectId = 0;
};

}  // namespace CocosDenshion

#endif
