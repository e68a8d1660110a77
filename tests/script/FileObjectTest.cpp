#include <gtest/gtest.h>

#include <string>

#include "ImageFixtures.h"
#include "ScriptTestSupport.h"
#include "cocoa/CCAutoreleasePool.h"
#include "script/ScriptApi.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace cocos2d;

namespace {

const char* const kAbc = "900150983cd24fb0d6963f7d28e17f72";  // md5("abc")

class FileObjectTest : public fixtures::ResourceTest {
protected:
    void SetUp() override {
        // First: the core points the file utility at its own folders when it is made.
        useCallback(jsb_register_socket);
        ResourceTest::SetUp();
        // What a node is, given up by the script afterwards as the script's own reference should be.
        evalToString(
            "function kind(n) {"
            "  if (n === null) return 'null';"
            "  var size = n.getContentSize();"
            "  return (n instanceof cc.Sprite ? 'Sprite ' : n instanceof cc.Node ? 'Node ' : '? ') +"
            "         size.width + 'x' + size.height;"
            "}"
            "function made(n) { var k = kind(n); if (n) n.release(); return k; }");
    }
    void TearDown() override {
        CCAutoreleasePool::sharedPool()->drain();
        ResourceTest::TearDown();
    }

    static void writeSprite(const std::string& path, int width, int height) {
        write(path,
              fixtures::scrambleSprite(fixtures::encodePng(width, height, fixtures::pattern(width, height))));
    }
    static std::string made(const std::string& call) { return outcome("made(" + call + ")"); }
};

TEST_F(FileObjectTest, GetDataGivesTheTextThroughTheSearchPathsUpToItsFirstNul) {
    write(bundle() + "data/plain.txt", "hello");
    write(bundle() + "data/nul.txt", std::string("ab\0cd", 5));
    write(bundle() + "data/utf8.txt", "\xc3\xa9\xe6\xbc\xa2");
    write(bundle() + "data/both.txt", "bundle");
    write(tmpdir() + "data/both.txt", "tmpdir");
    write(bundle() + "data/empty.txt", "");
    write(bundle() + "12", "a number names a file");
    putTmpdirFirst();

    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"file.getData('data/plain.txt')", "ok:hello"},
        {"file.getData('data/nul.txt')", "ok:ab"},
        {"file.getData('data/utf8.txt') === '\\u00e9\\u6f22'", "ok:true"},
        {"file.getData('data/both.txt')", "ok:tmpdir"},
        {"file.getData('data/missing.txt') === ''", "ok:true"},
        {"file.getData('data/empty.txt') === ''", "ok:true"},
        {"file.getData(12)", "ok:a number names a file"},
        {"file.getData()", "threw:Invalid number of arguments"},
        {"file.getData('data/plain.txt', 2)", "threw:Invalid number of arguments"},
        {"file.getData({toString: function () { throw 'no text'; }})", "threw:no text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.expression), c.result) << c.expression;
    }
}

TEST_F(FileObjectTest, CreateSpriteUnscramblesTheImageAndCachesItsTextureUnderThePath) {
    writeSprite(bundle() + "img/card.png", 6, 4);
    write(bundle() + "img/garbage.png", fixtures::scrambleSprite("not an image"));
    write(bundle() + "img/plain.png", fixtures::encodePng(5, 5, fixtures::pattern(5, 5)));

    EXPECT_EQ(made("file.createSprite('img/card.png')"), "ok:Sprite 6x4");
    EXPECT_NE(CCTextureCache::sharedTextureCache()->textureForKey("img/card.png"), nullptr);
    EXPECT_EQ(made("file.createSprite('img/missing.png')"), "ok:Node 0x0");
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("img/missing.png"), nullptr);
    EXPECT_EQ(made("file.createSprite('img/garbage.png')"), "ok:Sprite 0x0");
    // An unscrambled image is scrambled by the XOR: it does not decode either.
    EXPECT_EQ(made("file.createSprite('img/plain.png')"), "ok:Sprite 0x0");
    EXPECT_EQ(outcome("file.createSprite()"), "threw:Invalid number of arguments");

    // The cached texture wins over the file's new contents, the empty one included.
    writeSprite(bundle() + "img/card.png", 8, 8);
    writeSprite(bundle() + "img/garbage.png", 8, 8);
    EXPECT_EQ(made("file.createSprite('img/card.png')"), "ok:Sprite 6x4");
    EXPECT_EQ(made("file.createSprite('img/garbage.png')"), "ok:Sprite 0x0");
}

TEST_F(FileObjectTest, CreateSpriteMd5ReadsTheDigestNamedAvatarAndCachesUnderTheName) {
    writeSprite(bundle() + "avatars/" + kAbc + ".avatar", 4, 4);
    writeSprite(bundle() + kAbc + ".avatar", 6, 6);
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"file.createSpriteMd5('abc', 'avatars/')", "ok:Sprite 4x4"},
        {"file.createSpriteMd5('abc')", "ok:Sprite 6x6"},
        {"file.createSpriteMd5('abc', 'avatars/', 'ignored')", "ok:Sprite 6x6"},
        {"file.createSpriteMd5('abc', 'avatars')", "ok:Node 0x0"},  // no "/" is put in between
        {"file.createSpriteMd5('abc', {toString: function () { throw 'bad folder'; }})", "threw:bad folder"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(made(c.call), c.result) << c.call;
        const bool sprite = std::string(c.result).find("Sprite") != std::string::npos;
        EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("abc") != nullptr, sprite) << c.call;
        CCTextureCache::sharedTextureCache()->removeAllTextures();
    }

    // Missing: nothing is cached, so the avatar shows once its file has come.
    EXPECT_EQ(made("file.createSpriteMd5('abc', 'late/')"), "ok:Node 0x0");
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("abc"), nullptr);
    writeSprite(bundle() + "late/" + kAbc + ".avatar", 3, 3);
    EXPECT_EQ(made("file.createSpriteMd5('abc', 'late/')"), "ok:Sprite 3x3");
    EXPECT_NE(CCTextureCache::sharedTextureCache()->textureForKey("abc"), nullptr);

    // The name is the key: another folder's avatar of the same name gets the first one's texture.
    EXPECT_EQ(made("file.createSpriteMd5('abc', 'avatars/')"), "ok:Sprite 3x3");
}

TEST_F(FileObjectTest, SpriteWithSpriteFrameNameUsesTheFramesThatASheetFromAScriptAdded) {
    write(bundle() + "ui/sheet.png", fixtures::encodePng(32, 16, fixtures::pattern(32, 16)));
    write(bundle() + "ui/sheet.plist",
          "<plist><dict><key>frames</key><dict><key>card.png</key><dict>"
          "<key>frame</key><string>{{1,2},{5,6}}</string><key>rotated</key><true/>"
          "<key>offset</key><string>{1,-1}</string><key>sourceSize</key><string>{7,8}</string></dict></dict>"
          "<key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>");
    write(bundle() + "ui/broken.plist",
          "<plist><dict><key>frames</key><dict><key>bad.png</key><dict>"
          "<key>frame</key><string>{{1,2}}</string></dict></dict></dict></plist>");

    EXPECT_EQ(made("file.spriteWithSpriteFrameName('card.png')"), "ok:Node 0x0");
    EXPECT_EQ(outcome("cc.SpriteFrameCache.getInstance().getSpriteFrame('card.png')"), "ok:null");
    EXPECT_EQ(outcome("cc.SpriteFrameCache.getInstance().addSpriteFrames('ui/sheet.plist')"), "ok:undefined");

    EXPECT_EQ(evalToString("var s = file.spriteWithSpriteFrameName('card.png'); var r = s.getTextureRect();"
                           "[kind(s), r.x, r.y, r.width, r.height, s.isTextureRectRotated()].join()"),
              "Sprite 7x8,1,2,5,6,true");
    EXPECT_EQ(evalToString("var f = cc.SpriteFrameCache.getInstance().getSpriteFrame('card.png');"
                           "[Object.getPrototypeOf(f) === cc.SpriteFrame.prototype, "
                           "JSON.stringify(f.getRect()), f.isRotated(),"
                           " JSON.stringify(f.getOffset()), JSON.stringify(f.getOriginalSize())].join(' ')"),
              "true {\"x\":1,\"y\":2,\"width\":5,\"height\":6} true {\"x\":1,\"y\":-1} "
              "{\"width\":7,\"height\":8}");

    testing::internal::CaptureStdout();
    EXPECT_EQ(outcome("cc.SpriteFrameCache.getInstance().addSpriteFrames('ui/broken.plist')"),
              "ok:undefined");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
    EXPECT_EQ(made("file.spriteWithSpriteFrameName('bad.png')"), "ok:Node 0x0");

    EXPECT_EQ(outcome("cc.SpriteFrameCache.getInstance().removeSpriteFrames()"), "ok:undefined");
    EXPECT_EQ(made("file.spriteWithSpriteFrameName('card.png')"), "ok:Node 0x0");
    EXPECT_EQ(outcome("file.spriteWithSpriteFrameName()"), "threw:Invalid number of arguments");
}

TEST_F(FileObjectTest, MadeObjectsAreTheScriptsUntilItReleasesThemWhileFrameSpritesAreAutoreleased) {
    writeSprite(bundle() + "img/card.png", 2, 2);
    write(bundle() + "ui/sheet.png", fixtures::encodePng(4, 4, fixtures::pattern(4, 4)));
    write(bundle() + "ui/sheet.plist",
          "<plist><dict><key>frames</key><dict><key>f.png</key><dict>"
          "<key>frame</key><string>{{0,0},{2,2}}</string></dict></dict>"
          "<key>metadata</key><dict><key>format</key><integer>1</integer></dict>"
          "</dict></plist>");
    EXPECT_EQ(outcome("cc.SpriteFrameCache.getInstance().addSpriteFrames('ui/sheet.plist')"), "ok:undefined");
    EXPECT_EQ(
        evalToString("var kept = [file.createSprite('img/card.png'), file.createSprite('img/none.png'),"
                     "            file.createSpriteMd5('none'), file.spriteWithSpriteFrameName('none')];"
                     "var framed = file.spriteWithSpriteFrameName('f.png');"
                     "var parent = cc.Node.create(); parent.retain(); parent.addChild(kept[0]);"
                     "parent.removeChild(kept[0]); kept.length"),
        "4");
    CCAutoreleasePool::sharedPool()->drain();
    EXPECT_EQ(outcome("kept.map(kind).join()"), "ok:Sprite 2x2,Node 0x0,Node 0x0,Node 0x0");
    EXPECT_EQ(outcome("kind(framed)"), "threw:Invalid Native Object");
    evalToString("kept.forEach(function (n) { n.release(); }); parent.release();");
    EXPECT_EQ(outcome("kind(kept[0])"), "threw:Invalid Native Object");
}

}  // namespace
