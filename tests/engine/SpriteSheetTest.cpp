#include <gtest/gtest.h>

#include <string>

#include "ImageFixtures.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "sprite_nodes/CCSpriteSheet.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace cocos2d;
using namespace fixtures;

namespace {

// A property list with the frames' dictionary entries and, unless format is negative, metadata.
std::string plist(int format, const std::string& frames, const std::string& texture = "") {
    std::string metadata;
    if (format >= 0) {
        metadata =
            "<key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) + "</integer>" +
            (texture.empty() ? "" : "<key>textureFileName</key><string>" + texture + "</string>") + "</dict>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\"><dict><key>frames</key><dict>" +
           frames + "</dict>" + metadata + "</dict></plist>";
}

std::string frame(const std::string& name, const std::string& body) {
    return "<key>" + name + "</key><dict>" + body + "</dict>";
}

std::string text(const char* key, const char* value) {
    return std::string("<key>") + key + "</key><string>" + value + "</string>";
}

bool sameRect(const CCRect& a, const CCRect& b) {
    return a.origin.equals(b.origin) && a.size.equals(b.size);
}

void expectFrame(const CCSpriteSheetFrame& got, const char* name, CCRect rect, bool rotated, CCPoint offset,
                 CCSize original) {
    SCOPED_TRACE(name);
    EXPECT_EQ(got.name, name);
    EXPECT_TRUE(sameRect(got.rect, rect)) << got.rect.origin.x << "," << got.rect.origin.y << " "
                                          << got.rect.size.width << "x" << got.rect.size.height;
    EXPECT_EQ(got.rotated, rotated);
    EXPECT_TRUE(got.offset.equals(offset)) << got.offset.x << "," << got.offset.y;
    EXPECT_TRUE(got.originalSize.equals(original))
        << got.originalSize.width << "x" << got.originalSize.height;
}

bool read(const std::string& list, CCSpriteSheet* sheet, std::string* reason) {
    return ccReadSpriteSheet(list.data(), list.size(), sheet, reason);
}

TEST(SpriteSheetTest, ReadsEachFormatsRectanglesRotationOffsetsAndSourceSizes) {
    const std::string format0 =
        frame("a.png",
              "<key>x</key><integer>2</integer><key>y</key><real>4.5</real><key>width</key><integer>10</"
              "integer>"
              "<key>height</key><integer>6</integer><key>offsetX</key><real>-1</real><key>offsetY</key>"
              "<real>2</real><key>originalWidth</key><integer>-12</integer><key>originalHeight</key>"
              "<integer>8</integer>") +
        frame("plain.png",
              "<key>x</key><integer>0</integer><key>y</key><integer>0</integer><key>width</key><integer>3</"
              "integer>"
              "<key>height</key><integer>4</integer>");
    const std::string format12 =
        frame("a.png", text("frame", "{{2,4},{10,6}}") + "<key>rotated</key><true/>" +
                           text("offset", "{-1, 2}") + text("sourceSize", "{12,8}") +
                           text("sourceColorRect", "{{0,0},{1,1}}")) +
        frame("plain.png", text("frame", "{{0,0},{3,4}}"));
    const std::string format3 =
        frame("a.png", text("textureRect", "{{2,4},{99,99}}") + text("spriteSize", "{10,6}") +
                           "<key>textureRotated</key><true/>" + text("spriteOffset", "{-1,2}") +
                           text("spriteSourceSize", "{12,8}") +
                           "<key>aliases</key><array><string>alias.png</string></array>") +
        frame("plain.png", text("textureRect", "{{0,0},{3,4}}") + "<key>textureRotated</key><false/>");

    const struct {
        const char* name;
        std::string list;
        bool rotated;  // format 0 and 1 have no rotation
        bool alias;
    } cases[] = {
        {"no metadata: format 0", plist(-1, format0), false, false},
        {"format 0", plist(0, format0), false, false},
        {"format 1", plist(1, format12), false, false},
        {"format 2", plist(2, format12), true, false},
        {"format 3", plist(3, format3), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCSpriteSheet sheet;
        std::string reason;
        ASSERT_TRUE(read(c.list, &sheet, &reason)) << reason;
        ASSERT_EQ(sheet.frames.size(), c.alias ? 3u : 2u);
        const float y = c.list.find("4.5") != std::string::npos ? 4.5f : 4;
        expectFrame(sheet.frames[0], "a.png", CCRect(2, y, 10, 6), c.rotated, CCPoint(-1, 2), CCSize(12, 8));
        if (c.alias)
            expectFrame(sheet.frames[1], "alias.png", CCRect(2, y, 10, 6), true, CCPoint(-1, 2),
                        CCSize(12, 8));
        expectFrame(sheet.frames.back(), "plain.png", CCRect(0, 0, 3, 4), false, CCPointZero, CCSize(3, 4));
    }
}

TEST(SpriteSheetTest, AMalformedListGivesNoFramesAndAReason) {
    const std::string good = frame("ok.png", text("frame", "{{0,0},{1,1}}"));
    const struct {
        const char* name;
        std::string list;
    } cases[] = {
        {"not XML", "<plist><dict>"},
        {"empty", ""},
        {"no dictionary", "<plist><array/></plist>"},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"format 4", plist(4, good)},
        {"a later frame without its rectangle", plist(2, good + frame("bad.png", text("offset", "{0,0}")))},
        {"three numbers for a rectangle", plist(1, frame("bad.png", text("frame", "{{0,0},{1}}")))},
        {"a word for a number", plist(1, frame("bad.png", text("frame", "{{0,0},{1,x}}")))},
        {"a number beyond a float", plist(1, frame("bad.png", text("frame", "{{0,0},{1e300,1}}")))},
        {"a format 0 frame without width", plist(0, frame("bad.png", "<key>x</key><integer>1</integer>"))},
        {"rotated that is no flag",
         plist(2, good + frame("bad.png",
                               text("frame", "{{0,0},{1,1}}") + "<key>rotated</key><string>yes</string>"))},
        {"a negative size", plist(1, frame("bad.png", text("frame", "{{0,0},{-1,1}}")))},
        {"a frame that is no dictionary", plist(1, "<key>bad.png</key><string>x</string>")},
    };
    for (const auto& c : cases) {
        CCSpriteSheet sheet;
        sheet.textureFileName = "left over";
        std::string reason;
        EXPECT_FALSE(read(c.list, &sheet, &reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_TRUE(sheet.frames.empty() && sheet.textureFileName.empty()) << c.name;
    }
}

class SpriteFrameCacheSheetTest : public ResourceTest {
protected:
    CCSpriteFrameCache* frames() { return CCSpriteFrameCache::sharedSpriteFrameCache(); }
    static void writePng(const std::string& path, int width, int height) {
        write(path, encodePng(width, height, pattern(width, height)));
    }
};

TEST_F(SpriteFrameCacheSheetTest, FramesGoOnTheTextureTheListNamesBesideIt) {
    writePng(bundle() + "ui/sheet.png", 32, 16);
    writePng(bundle() + "ui/other.png", 8, 8);
    writePng(bundle() + "given.png", 4, 4);
    const std::string list =
        plist(2, frame("card.png", text("frame", "{{1,2},{5,6}}") + "<key>rotated</key><true/>"));
    write(bundle() + "ui/sheet.plist", list);
    write(bundle() + "ui/named.plist",
          plist(2, frame("named.png", text("frame", "{{0,0},{1,1}}")), "other.png"));

    const struct {
        const char* plist;
        const char* texture;  // given to the call
        const char* frame;
        const char* expectedTexture;
    } cases[] = {
        {"ui/sheet.plist", nullptr, "card.png", "ui/sheet.png"},
        {"ui/named.plist", nullptr, "named.png", "ui/other.png"},
        {"ui/sheet.plist", "given.png", "card.png", "given.png"},
    };
    for (const auto& c : cases) {
        frames()->addSpriteFramesWithFile(c.plist, c.texture);
        CCSpriteFrame* got = frames()->spriteFrameByName(c.frame);
        ASSERT_NE(got, nullptr) << c.plist;
        EXPECT_EQ(got->getTexture(), CCTextureCache::sharedTextureCache()->textureForKey(c.expectedTexture))
            << c.plist;
    }

    // A sprite of a rotated frame keeps the frame's upright rectangle and its untrimmed size.
    CCSprite* sprite = CCSprite::createWithSpriteFrameName("card.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sameRect(sprite->getTextureRect(), CCRect(1, 2, 5, 6)));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(5, 6)));
}

TEST_F(SpriteFrameCacheSheetTest, AListThatCannotBeUsedAddsNothingAndLogsOneLine) {
    writePng(bundle() + "sheet.png", 8, 8);
    write(bundle() + "broken.plist", plist(2, frame("a.png", text("frame", "{{0,0},{1,1}}")) +
                                                  frame("b.png", text("frame", "{{0,0}}"))));
    write(bundle() + "notexture.plist", plist(2, frame("a.png", text("frame", "{{0,0},{1,1}}")), "gone.png"));
    for (const char* list : {"broken.plist", "notexture.plist", "missing.plist"}) {
        testing::internal::CaptureStdout();
        frames()->addSpriteFramesWithFile(list);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(frames()->spriteFrameByName("a.png"), nullptr) << list;
        // The texture cache may add a line of its own about the image it could not load.
        const size_t line = output.find("CCSpriteFrameCache: ");
        ASSERT_NE(line, std::string::npos) << list << ": " << output;
        EXPECT_EQ(output.find("CCSpriteFrameCache: ", line + 1), std::string::npos) << output;
        EXPECT_NE(output.find(list, line), std::string::npos) << output;
    }
}

}  // namespace
