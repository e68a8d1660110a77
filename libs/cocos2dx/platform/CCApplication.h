#ifndef CC_APPLICATION_H
#define CC_APPLICATION_H

namespace cocos2d {

enum TargetPlatform {
    kTargetWindows,
    kTargetLinux,
    kTargetMacOS,
    kTargetAndroid,
    kTargetIphone,
    kTargetIpad,
};

enum ccLanguageType {
    kLanguageEnglish = 0,
    kLanguageChinese,
};

// The engine's application object; the game's delegate derives from it. Exactly one may exist.
class CCApplication {
public:
    CCApplication();
    virtual ~CCApplication();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Paces the run loop's frame timer.
    virtual void setAnimationInterval(double interval);
    virtual ccLanguageType getCurrentLanguage();
    virtual TargetPlatform getTargetPlatform();

    // Calls applicationDidFinishLaunching and, when it succeeds, starts the frame timer on the run loop
    // and returns; the host then runs the loop.
    int run();

    static CCApplication* sharedApplication();

private:
    int m_frameTimer = 0;
    static CCApplication* sm_pSharedApplication;
};

}  // namespace cocos2d

#endif
