#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "ScriptTestSupport.h"
#include "cocoa/CCAutoreleasePool.h"
#include "jsb_cocos2dx.h"
#include "jsb_proxy.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSprite.h"

using namespace cocos2d;

namespace {

// A 2 x 3 RGBA image.
const char kPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x03\x08"
    "\x06\x00\x00\x00\xb9\xea\xde\x81\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\x38\xc1\xc5\xf5\x1f\x84"
    "\x19\x30\x18\x00\x94\x77\x0b\x23\x3e\xc7\x07\x8e\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

void writeImage() {
    std::ofstream(testFolder() + "/bundle/dot.png", std::ios::binary).write(kPng, sizeof kPng - 1);
}

class EngineBindingsTest : public testing::Test {
protected:
    void SetUp() override { testCore()->reset(); }

    DirectorFrames director;
};

}  // namespace

TEST_F(EngineBindingsTest, ScriptBuildsAndRunsASceneOnTheEngine) {
    writeImage();
    ASSERT_EQ(evalToString(
                  "var scene = cc.Scene.create(), layer = new cc.Layer(), node = cc.Node.create();"
                  "var sprite = cc.Sprite.create('dot.png'), label = cc.LabelTTF.create('hi', 'Arial', 20);"
                  "layer.addChild(sprite, 0, 9); layer.addChild(label, 0, 10);"
                  "sprite.setPosition(5, 6); label.setString('caf\\u00e9');"
                  "node.setTag(7); node.setPosition(cc.p(10, 20)); node.setAnchorPoint(0, 1);"
                  "node.setScale(2); node.setContentSize(cc.size(30, 40)); node.setVisible(false);"
                  "layer.addChild(node); scene.addChild(layer, 1, 5);"
                  "var director = cc.Director.getInstance();"
                  "director.runWithScene(scene);"
                  "node.runAction(cc.Sequence.create(cc.MoveTo.create(0.5, cc.p(110, 20)),"
                  "                                  cc.FadeOut.create(0.25)));"
                  "'built'"),
              "built");
    director.frame();
    EXPECT_EQ(evalToString("[director.getRunningScene() === scene, scene.getChildByTag(5) === layer,"
                           " layer.getChildByTag(7) === node, layer.getChildByTag(8),"
                           " layer.getChildByTag(9) === sprite, sprite instanceof cc.Node].join()"),
              "true,true,true,,true,true");
    EXPECT_EQ(evalToString("var s = sprite.getContentSize(), p = sprite.getPosition();"
                           "[s.width, s.height, p.x, p.y, label.getString(), label instanceof cc.Sprite,"
                           " cc.Sprite.create('missing.png')].join()"),
              "2,3,5,6,caf\u00e9,true,");
    EXPECT_EQ(evalToString("label.setString(''), label.getString() === ''"), "true");

    director.frames(15);
    const std::string halfway = evalToString("node.getPosition().x");
    EXPECT_GT(std::stod(halfway), 10);
    EXPECT_LT(std::stod(halfway), 110);
    director.frames(30);
    EXPECT_EQ(evalToString("var p = node.getPosition(), a = node.getAnchorPoint(), s = node.getContentSize();"
                           "[p.x, p.y, a.x, a.y, s.width, s.height, node.getScale(), node.isVisible(),"
                           " node.getTag()].join()"),
              "110,20,0,1,30,40,2,false,7");

    // The script's nodes are the engine's.
    CCNode* native = CCDirector::sharedDirector()->getRunningScene()->getChildByTag(5)->getChildByTag(7);
    ASSERT_NE(native, nullptr);
    EXPECT_FLOAT_EQ(native->getPosition().x, 110);
    EXPECT_FLOAT_EQ(native->getScale(), 2);
    EXPECT_EQ(evalToString("var w = director.getWinSize(); typeof w.width + typeof w.height"),
              "numbernumber");

    EXPECT_EQ(evalToString("node.removeFromParent(); layer.getChildByTag(7)"), "null");
    EXPECT_EQ(evalToString("var next = cc.Scene.create(); director.replaceScene(next); 'replaced'"),
              "replaced");
    director.frame();
    EXPECT_EQ(evalToString("director.getRunningScene() === next"), "true");
}

TEST_F(EngineBindingsTest, OneScriptObjectPerNativeWhichGoesWithIt) {
    ScriptingCore* core = testCore();
    JSContext* cx = core->getGlobalContext();
    // A native reached from both sides has one script object, of its own class.
    CCLayer* layer = CCLayer::create();
    layer->setTag(3);
    CCScene* scene = CCScene::create();
    scene->addChild(layer);
    CCDirector::sharedDirector()->runWithScene(scene);
    director.frame();
    js_proxy_t* proxy = js_get_or_create_proxy<CCNode>(cx, layer);
    ASSERT_NE(proxy, nullptr);
    JS::RootedObject global(cx, core->getGlobalObject());
    JS::RootedValue value(cx, JS::ObjectValue(*proxy->obj));
    ASSERT_TRUE(JS_SetProperty(cx, global, "fromNative", value));
    EXPECT_EQ(
        evalToString("var s = cc.Director.getInstance().getRunningScene(), l = s.getChildByTag(3);"
                     "[l === fromNative, l === s.getChildByTag(3), l instanceof cc.Layer,"
                     " l instanceof cc.Node, s === cc.Director.getInstance().getRunningScene()].join()"),
        "true,true,true,true,true");

    // Natives made elsewhere get the class of their own type.
    writeImage();
    CCSprite* sprite = CCSprite::create("dot.png");
    ASSERT_NE(sprite, nullptr);
    layer->addChild(sprite, 0, 4);
    layer->addChild(CCLabelTTF::create("t", "Arial", 10), 0, 6);
    value = JS::ObjectValue(*js_get_or_create_proxy<CCSprite>(cx, sprite)->obj);
    ASSERT_TRUE(JS_SetProperty(cx, global, "spriteFromNative", value));
    EXPECT_EQ(
        evalToString("[l.getChildByTag(4) === spriteFromNative, spriteFromNative instanceof cc.Sprite,"
                     " l.getChildByTag(6) instanceof cc.LabelTTF, l.getChildByTag(6).getString()].join()"),
        "true,true,true,t");

    // What nothing holds goes when the frame ends; so do the objects it held, and their script objects
    // stand for nothing. A script retain keeps its native until the release.
    EXPECT_EQ(evalToString("var loose = cc.Node.create(), child = cc.Node.create(), kept = cc.Node.create();"
                           "loose.addChild(child); kept.retain(); 'made'"),
              "made");
    director.frame();
    EXPECT_EQ(outcome("loose.getTag()"), "threw:Invalid Native Object");
    EXPECT_EQ(outcome("child.getTag()"), "threw:Invalid Native Object");
    EXPECT_EQ(outcome("kept.getTag()"), "ok:-1");
    EXPECT_EQ(outcome("kept.release(), kept.getTag()"), "threw:Invalid Native Object");
}

TEST_F(EngineBindingsTest, FileUtilsReachTheEngineFileUtility) {
    std::ofstream(testFolder() + "/bundle/present.txt") << "x";
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::vector<std::string> saved = files->getSearchPaths();
    const std::string bundle = testFolder() + "/bundle/";
    const struct {
        const char* expression;
        std::string value;
    } cases[] = {
        {"cc.FileUtils.getInstance() === cc.FileUtils.getInstance()", "true"},
        {"files.isFileExist('present.txt')", "true"},
        {"files.isFileExist('absent.txt')", "false"},
        {"files.fullPathForFilename('present.txt')", bundle + "present.txt"},
        {"files.getWritablePath()", testFolder() + "/Documents/"},
        {"files.setSearchPaths(['sub', '/abs']), files.getSearchPaths().join('|')", bundle + "sub/|/abs/"},
    };
    evalToString("var files = cc.FileUtils.getInstance()");
    for (const auto& c : cases) {
        EXPECT_EQ(evalToString(c.expression), c.value) << c.expression;
    }
    files->setSearchPaths(saved);
}

TEST_F(EngineBindingsTest, RejectedCallsThrowTheirMessage) {
    evalToString("var node = cc.Node.create(), director = cc.Director.getInstance()");
    const struct {
        const char* call;
        const char* outcome;
    } cases[] = {
        {"node.addChild(5)", "threw:Invalid Native Object"},
        {"node.addChild({})", "threw:Invalid Native Object"},
        {"cc.Node.prototype.getTag()", "threw:Invalid Native Object"},
        {"director.runWithScene(node)", "threw:Invalid Native Object"},
        {"node.runAction(node)", "threw:Invalid Native Object"},
        {"cc.RepeatForever.create(cc.Sequence)", "threw:Invalid Native Object"},
        {"node.setPosition()", "threw:Invalid number of arguments"},
        {"node.setPosition(1, 2, 3)", "threw:Invalid number of arguments"},
        {"node.getTag(1)", "threw:Invalid number of arguments"},
        {"cc.MoveTo.create(1)", "threw:Invalid number of arguments"},
        {"node.setPosition(NaN, 1)", "threw:Error processing arguments"},
        {"node.setPosition({x: 1})", "threw:Error processing arguments"},
        {"node.setContentSize('wide')", "threw:Error processing arguments"},
        {"cc.FileUtils.getInstance().setSearchPaths('a')", "threw:Error processing arguments"},
        {"new cc.Sequence()", "threw:Error processing arguments"},
        {"cc.Sequence.create()", "ok:null"},
        {"cc.Sequence.create([cc.FadeIn.create(1), cc.FadeOut.create(1)]) instanceof cc.Sequence", "ok:true"},
        {"new cc.MoveTo(1, cc.p(0, 0)) instanceof cc.MoveTo", "ok:true"},
        {"JSON.stringify([cc.p(1.5, '2'), cc.size(3, 4)])",
         "ok:[{\"x\":1.5,\"y\":2},{\"width\":3,\"height\":4}]"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();  // the error lines
        const std::string result = outcome(c.call);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.outcome) << c.call;
    }
}

TEST_F(EngineBindingsTest, DirectorEndEndsTheProcessFromAScript) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            evalToString(
                "var s = cc.Scene.create(); cc.Director.getInstance().runWithScene(s);"
                "s.schedule(function () {}, 0);");
            director.frame();
            testCore()->evalString("cc.Director.getInstance().end(); throw new Error('went on')");
        },
        testing::ExitedWithCode(0), "");
}

TEST(EngineProxyDeathTest, WithoutTheInstalledEngineAProxyKeepsItsNative) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Nothing installs the core here, so a dying native could not drop its proxy.
            ScriptingCore* core = ScriptingCore::getInstance();
            core->addRegisterCallback(register_all_cocos2dx);
            core->start();
            CCNode* node = CCNode::create();
            js_proxy_t* proxy = js_get_or_create_proxy(core->getGlobalContext(), node);
            CCAutoreleasePool::sharedPool()->drain();
            const bool kept = proxy && jsb_get_native_object(proxy->obj) == node && node->retainCount() == 1;
            core->reset();
            exit(kept && jsb_find_proxy(node) == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
