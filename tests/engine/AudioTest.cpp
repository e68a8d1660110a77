#include <gtest/gtest.h>

#include "audio/SimpleAudioEngine.h"

using CocosDenshion::SimpleAudioEngine;

namespace {

TEST(AudioTest, SharedEngineIsOneInstance) {
    EXPECT_EQ(SimpleAudioEngine::sharedEngine(), SimpleAudioEngine::sharedEngine());
}

TEST(AudioTest, MusicResumesOnlyWhereItWasPlaying) {
    const struct {
        const char* what;
        void (*before)(SimpleAudioEngine&);
        bool playingAfterReturn;
    } cases[] = {
        {"never started", [](SimpleAudioEngine&) {}, false},
        {"playing", [](SimpleAudioEngine& a) { a.playBackgroundMusic("bg.mp3", true); }, true},
        {"stopped before the pause",
         [](SimpleAudioEngine& a) {
             a.playBackgroundMusic("bg.mp3", true);
             a.stopBackgroundMusic();
         },
         false},
    };
    for (const auto& c : cases) {
        SimpleAudioEngine audio;
        c.before(audio);
        audio.pauseBackgroundMusic();
        EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << c.what;
        audio.resumeBackgroundMusic();
        EXPECT_EQ(audio.isBackgroundMusicPlaying(), c.playingAfterReturn) << c.what;
    }
}

TEST(AudioTest, MusicStoppedWhilePausedStaysStopped) {
    SimpleAudioEngine audio;
    audio.playBackgroundMusic("bg.mp3");
    audio.pauseBackgroundMusic();
    audio.stopBackgroundMusic();
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST(AudioTest, EffectsPauseAndResumeTogether) {
    SimpleAudioEngine audio;
    const unsigned int rain = audio.playEffect("rain.wav", true);
    const unsigned int wind = audio.playEffect("wind.wav", true);
    const unsigned int click = audio.playEffect("click.wav");
    const unsigned int stopped = audio.playEffect("bell.wav", true);
    audio.stopEffect(stopped);
    EXPECT_NE(rain, 0u);
    EXPECT_NE(rain, wind);
    EXPECT_NE(wind, click);
    EXPECT_FALSE(audio.isEffectPlaying(click));  // nothing to output: a single shot ends at once

    audio.pauseAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(rain));
    EXPECT_FALSE(audio.isEffectPlaying(wind));
    audio.resumeAllEffects();
    EXPECT_TRUE(audio.isEffectPlaying(rain));
    EXPECT_TRUE(audio.isEffectPlaying(wind));
    EXPECT_FALSE(audio.isEffectPlaying(stopped));

    // The background and foreground hand-over: music, then effects.
    audio.playBackgroundMusic("bg.mp3", true);
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(audio.isEffectPlaying(rain));
    EXPECT_FALSE(audio.isEffectPlaying(stopped));
}

}  // namespace
