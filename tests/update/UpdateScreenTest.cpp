#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "ImageFixtures.h"
#include "ScriptingCore.h"
#include "UpdateTestSupport.h"
#include "ZDialog.h"
#include "ZProgressBarNode.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "label_nodes/CCLabelTTF.h"
#include "platform/CCEGLView.h"
#include "platform/CCFileUtils.h"
#include "script_support/CCScriptSupport.h"
#include "sprite_nodes/CCSprite.h"

using namespace cocos2d;
namespace fs = std::filesystem;

namespace update_test {
namespace {

typedef std::vector<std::string> Texts;

const char* const kChecking = "正在检查资源版本...";
const char* const kTitle = "发现新资源啦";
const char* const kNetworkError = "更新失败，请检查网络设置！";

std::string askText(const char* size) {
    return std::string("约有") + size + "M数据需要下载，是否继续?";
}

// The bar sprite inside a screen's progress bar.
CCSprite* barOf(UpdateLayer* screen) {
    CCNode* frame = childOfType<ZProgressBarNode>(screen)->getChildren()[0];
    return static_cast<CCSprite*>(frame->getChildren()[0]);
}

class UpdateScreenTest : public UpdateTest {
protected:
    std::vector<nlohmann::json> analyticsLines() {
        std::vector<nlohmann::json> lines;
        std::ifstream in(documents_ + "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // Local version 1.0; the server walks 1.0, 1.1, 1.2. The second package brings a "main.js".
    void serveTwoStepChain() {
        writeFile(bundle_ + "/version.zelvo", "1.0\n");
        server_.setVersion("1.0", "1.1\n");
        server_.setVersion("1.1", "1.2");
        server_.setVersion("1.2", "1.2");
        server_.setPackage("1.1", assets_test::makeZip({{"version.zelvo", "1.1"}, {"res/a.txt", "A"}}));
        server_.setPackage("1.2", assets_test::makeZip(
                                      {{"version.zelvo", "1.2"}, {"main.js", logScript("package main.js")}}));
    }
    bool fileExists(const std::string& path) { return fs::exists(path); }
};

TEST_F(UpdateScreenTest, BuildingTheScreenMakesTmpdirPutsItFirstAndLaysOutTheScreen) {
    fs::remove_all(storage_);
    CCEGLView::sharedOpenGLView()->setFrameSize(480, 320);
    CCFileUtils::sharedFileUtils()->setSearchPaths({"a"});
    CCKeypadDispatcher* keys = CCDirector::sharedDirector()->getKeypadDispatcher();
    const size_t delegates = keys->getDelegateCount();

    UpdateLayer* screen = new UpdateLayer();
    EXPECT_TRUE(fs::is_directory(storage_));
    EXPECT_EQ(CCFileUtils::sharedFileUtils()->getSearchPaths(), (Texts{storage_ + "/", bundle_ + "/a/"}));
    EXPECT_EQ(keys->getDelegateCount(), delegates + 1);
    EXPECT_FLOAT_EQ(screen->getScale(), 0.5f) << "laid out for a window 640 high";

    ASSERT_EQ(screen->getChildrenCount(), 3u);
    const auto& children = screen->getChildren();
    CCSprite* background = dynamic_cast<CCSprite*>(children[0]);
    CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(children[1]);
    ZProgressBarNode* bar = dynamic_cast<ZProgressBarNode*>(children[2]);
    ASSERT_TRUE(background != nullptr && label != nullptr && bar != nullptr) << "background, label, bar";
    expectPoint(background->getPosition(), 240, 160, "background position");
    expectPoint(label->getPosition(), 240, 130, "label position");
    EXPECT_STREQ(label->getString(), "");
    EXPECT_STREQ(label->getFontName(), "Arial");
    EXPECT_FLOAT_EQ(label->getFontSize(), 20);
    EXPECT_TRUE(label->isStrokeEnabled());
    EXPECT_FLOAT_EQ(label->getStrokeSize(), 2);
    EXPECT_FALSE(label->isVisible());
    expectPoint(bar->getPosition(), 240, 80, "bar position");
    expectPoint(bar->getAnchorPoint(), 0.5f, 0.5f, "bar anchor");
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FLOAT_EQ(barOf(screen)->getScaleX(), 0);
    EXPECT_TRUE(screen->visibleTexts().empty());
    screen->release();
}

// A killed run left an unpacking half done (a file replaced, a file and a folder added) and its package:
// the screen takes the folder back to the earlier version before it reads from it, and drops the package.
TEST_F(UpdateScreenTest, BuildingTheScreenUndoesAKilledUnpackingAndDropsItsPackage) {
    const std::string journal = storage_ + "/.zelvo-journal/";
    fs::create_directories(storage_ + "/res");
    fs::create_directories(storage_ + "/added");
    writeFile(storage_ + "/res/a.txt", "old");
    fs::create_directories(journal + "files/res");
    fs::create_hard_link(storage_ + "/res/a.txt", journal + "files/res/a.txt");
    writeFile(storage_ + "/res/a.txt.new", "new");
    fs::rename(storage_ + "/res/a.txt.new", storage_ + "/res/a.txt");
    writeFile(storage_ + "/added/b.txt", "added");
    writeFile(storage_ + "/added/.zelvo-unpacking", "half");
    std::ofstream(journal + "changes", std::ios::binary) << std::string("dadded\0fadded/b.txt\0", 20);
    writeFile(storage_ + "/cocos2dx-update-temp-package.zip", "package");

    UpdateLayer* screen = new UpdateLayer();
    EXPECT_EQ(readFile(storage_ + "/res/a.txt"), "old");
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(storage_))
        names.push_back(fs::relative(e.path(), storage_).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Texts{"res", "res/a.txt"}));
    screen->release();
}

TEST_F(UpdateScreenTest, WithoutALocalVersionTheGameStartsOnTheFrameAfterTheScreenEntered) {
    ObservedLayer* screen = showScreen();
    frame();
    EXPECT_EQ(screen->visibleTexts(), Texts{kChecking});
    EXPECT_EQ(scriptLog(), "");
    frame();
    EXPECT_EQ(scriptLog(), "bundle main.js");
    EXPECT_EQ(screen->events, Texts{"check 0 0"});
    EXPECT_EQ(childOfType<ZDialog>(screen), nullptr);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdateScreenTest, EnteringInstallsAndResetsTheScriptCoreAndStartsTheAnalyticsSessionEachTime) {
    ScriptingCore* core = ScriptingCore::getInstance();
    core->reset();
    core->evalString("var leftover = 1;");
    writeFile(bundle_ + "/main.js", "cc.log('main.js sees ' + typeof leftover); var leftover = 2;");

    showScreen();
    frame();
    EXPECT_TRUE(analyticsLines().empty());
    frame();
    EXPECT_EQ(CCScriptEngineManager::sharedManager()->getScriptEngine(), core);
    EXPECT_EQ(scriptLog(), "main.js sees undefined");

    // A second entry, as after the scripts show the update screen again.
    static_cast<UpdateLayer*>(CCDirector::sharedDirector()->getRunningScene()->getChildren()[0])
        ->enter(nullptr);
    EXPECT_EQ(CCScriptEngineManager::sharedManager()->getScriptEngine(), core);
    EXPECT_EQ(scriptLog(), "main.js sees undefined");

    const std::vector<nlohmann::json> lines = analyticsLines();
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i]["op"], "startSession");
        EXPECT_EQ(lines[i]["key"], "K7DQ2WZ9M4XA1TB6RN3V");
        EXPECT_EQ(lines[i + 1]["op"], "logEvent");
        EXPECT_EQ(lines[i + 1]["event"], "[ios KY]");
    }
}

TEST_F(UpdateScreenTest, TwoStepChainAsksOnceThenDownloadsUnpacksAndRunsThePackagesMainJs) {
    serveTwoStepChain();
    std::vector<Texts> told;
    UpdateLayer::setTextsObserver([&told](const Texts& texts) { told.push_back(texts); });
    ObservedLayer* screen = showScreen();
    frame();
    frame();
    const Texts asking{kTitle, askText("0.1")};
    EXPECT_EQ(screen->visibleTexts(), asking);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(scriptLog(), "") << "the dialog waits without limit";

    tapConfirm(screen);
    EXPECT_EQ(childOfType<ZDialog>(screen), nullptr);
    EXPECT_TRUE(childOfType<ZProgressBarNode>(screen)->isVisible());
    ASSERT_TRUE(frameUntil([] { return scriptLog() == "package main.js"; })) << scriptLog();

    EXPECT_EQ(readFile(storage_ + "/res/a.txt"), "A");
    EXPECT_EQ(readFile(storage_ + "/version.zelvo"), "1.2");
    EXPECT_FALSE(fileExists(storage_ + "/" + AssetsManager::kTemporaryPackageName));
    EXPECT_EQ(CCFileUtils::sharedFileUtils()->getSearchPaths().at(0), storage_ + "/");
    EXPECT_FLOAT_EQ(barOf(screen)->getScaleX(), 200);

    // What a player reads: the check, the question, the check text again until the first report, then
    // the percentages up to 100.
    ASSERT_GE(told.size(), 4u);
    EXPECT_EQ(told[0], Texts{kChecking});
    EXPECT_EQ(told[1], asking);
    EXPECT_EQ(told[2], Texts{kChecking});
    int last = -1;
    for (size_t i = 3; i < told.size(); ++i) {
        ASSERT_EQ(told[i].size(), 1u);
        int percent = -1;
        char rest[8] = "";
        ASSERT_EQ(sscanf(told[i][0].c_str(), "下载%d%7s", &percent, rest), 2) << told[i][0];
        EXPECT_STREQ(rest, "%...");
        EXPECT_GT(percent, last) << "told only when the text changes";
        last = percent;
    }
    EXPECT_EQ(last, 100);
}

TEST_F(UpdateScreenTest, AFailedVersionRequestShowsTheNetworkErrorAndStillEnters) {
    writeFile(bundle_ + "/version.zelvo", "1.0");
    ZAssetsManager::setResourceHost("127.0.0.1:1");
    ObservedLayer* screen = showScreen();
    frame();
    frame();
    EXPECT_EQ(screen->events, (Texts{"error 1", "check 0 0"}));
    EXPECT_EQ(screen->visibleTexts(), Texts{kNetworkError});
    EXPECT_EQ(scriptLog(), "bundle main.js");
}

TEST_F(UpdateScreenTest, APackageThatCannotBeUnpackedSaysTheUpdateFailedAndStays) {
    writeFile(bundle_ + "/version.zelvo", "1.0");
    server_.setVersion("1.0", "1.1");
    server_.setVersion("1.1", "1.1");
    server_.setPackage("1.1", "", assets_test::Fault::kNotFound);
    ObservedLayer* screen = showScreen();
    frame();
    frame();
    tapConfirm(screen);
    ASSERT_TRUE(frameUntil([screen] { return screen->events.back() == "error 3"; }));
    for (int i = 0; i < 10; ++i)
        frame();

    EXPECT_EQ(scriptLog(), "");
    EXPECT_EQ(CCDirector::sharedDirector()->getRunningScene(), screen->getParent());
    EXPECT_TRUE(childOfType<ZProgressBarNode>(screen)->isVisible());
    EXPECT_EQ(screen->visibleTexts(), Texts{kNetworkError});
}

TEST_F(UpdateScreenTest, TheBundleDecidesWhetherCoreZelvoRunsAndTheCopyInTmpdirWins) {
    const std::string key = "QW_84kPa";
    auto core = [&key](const std::string& text) { return fixtures::scramble(text + "#", key.c_str(), 8); };
    const struct {
        const char* name;
        std::string inBundle;  // empty: none
        std::string inTmpdir;
        bool emptyInBundle;
        const char* ran;
    } cases[] = {
        {"bundle only", core(logScript("bundle core")), "", false, "bundle core"},
        {"both", core(logScript("bundle core")), core(logScript("tmpdir core")), false, "tmpdir core"},
        {"tmpdir only", "", core(logScript("tmpdir core")), false, "bundle main.js"},
        {"empty in the bundle", "", "", true, "bundle main.js"},
        {"non-ASCII bytes", core("cc.log('\xe4\xb8\x8b');"), "", false, "\xc3\xa4\xc2\xb8\xc2\x8b"},
    };
    for (const auto& c : cases) {
        fs::remove(bundle_ + "/core.zelvo");
        fs::remove(storage_ + "/core.zelvo");
        if (!c.inBundle.empty() || c.emptyInBundle)
            writeFile(bundle_ + "/core.zelvo", c.inBundle);
        if (!c.inTmpdir.empty())
            writeFile(storage_ + "/core.zelvo", c.inTmpdir);
        UpdateLayer* screen = new UpdateLayer();
        screen->enter(nullptr);
        EXPECT_EQ(scriptLog(), c.ran) << c.name;
        screen->release();
    }
}

TEST_F(UpdateScreenTest, ASecondScreenAddsAKeypadDelegateAndASearchPathAndMakesANewManager) {
    writeFile(bundle_ + "/version.zelvo", "1.0");
    server_.setVersion("1.0", "1.0");
    writeFile(bundle_ + "/main.js",
              "var backs = 0, menus = 0;"
              "function onBack() { cc.log('back ' + ++backs); }"
              "function onMenu() { cc.log('menu ' + ++menus); }");
    CCKeypadDispatcher* keys = CCDirector::sharedDirector()->getKeypadDispatcher();
    const size_t delegates = keys->getDelegateCount();

    ObservedLayer* first = showScreen();
    frame();
    frame();
    EXPECT_EQ(first->events, Texts{"check 0 0"});
    ObservedLayer* second = showScreen();
    frame();  // the first screen goes with its manager; the second enters and checks
    frame();
    EXPECT_EQ(second->events, Texts{"check 0 0"});
    EXPECT_EQ(server_.requests(), (Texts{"GET /kpt/1.0/version.txt", "GET /kpt/1.0/version.txt"}));

    const std::vector<std::string>& paths = CCFileUtils::sharedFileUtils()->getSearchPaths();
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[0], storage_ + "/");
    EXPECT_EQ(paths[1], storage_ + "/");

    // Every screen's delegate stays: each key reaches the scripts once per screen ever built.
    ASSERT_EQ(keys->getDelegateCount(), delegates + 2);
    keys->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(scriptLog(), "back " + std::to_string(delegates + 2));
    keys->dispatchKeypadMSG(kTypeMenuClicked);
    EXPECT_EQ(scriptLog(), "menu " + std::to_string(delegates + 2));
}

TEST_F(UpdateScreenTest, TheScreenShowsTheDownloadSizeTheProgressAndEveryFailure) {
    UpdateLayer* screen = new UpdateLayer();
    const struct {
        int totalBytes;
        const char* size;
    } sizes[] = {{0, "0.1"}, {52428, "0.1"}, {3670016, "3.5"}, {10485760, "10.0"}, {1572864, "1.5"}};
    for (const auto& s : sizes) {
        screen->onCheckUpdate(true, s.totalBytes);
        EXPECT_EQ(screen->visibleTexts(), (Texts{kTitle, askText(s.size)})) << s.totalBytes;
    }

    CCLabelTTF* label = childOfType<CCLabelTTF>(screen);
    label->setVisible(true);
    screen->onProgress(37);
    EXPECT_STREQ(label->getString(), "下载37%...");
    EXPECT_FLOAT_EQ(barOf(screen)->getScaleX(), 74);
    screen->onProgress(100);
    EXPECT_STREQ(label->getString(), "下载100%...");
    EXPECT_FLOAT_EQ(barOf(screen)->getScaleX(), 200);

    screen->onError(AssetsManager::NoNewVersion);
    EXPECT_STREQ(label->getString(), "下载100%...");
    // Every failure of the update says so; the label keeps its visibility.
    label->setVisible(false);
    for (AssetsManager::ErrorCode code :
         {AssetsManager::Network, AssetsManager::CreateFile, AssetsManager::Uncompress}) {
        label->setString("下载49%...");
        screen->onError(code);
        EXPECT_STREQ(label->getString(), kNetworkError) << code;
        EXPECT_FALSE(label->isVisible());
    }

    const Texts before = screen->visibleTexts();
    for (int state : {4, -1}) {
        testing::internal::CaptureStdout();
        screen->enterState(state);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("enter wrong state"), std::string::npos);
        EXPECT_EQ(screen->visibleTexts(), before);
    }
    screen->release();
}

}  // namespace
}  // namespace update_test
