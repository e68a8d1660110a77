#include <gtest/gtest.h>

#include <string>

#include <js/GCAPI.h>
#include <js/PropertyAndElement.h>

#include "ScriptTestSupport.h"
#include "jsb_frame.h"

namespace {

class TestNode : public cocos2d::CCObject {
public:
    int value = 0;
};
class DerivedNode : public TestNode {};
class Unbound : public cocos2d::CCObject {};

const JSClass kTestNodeClass = {"TestNode", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr,
                                nullptr};

// node.value(): the native's value.
bool nodeValue(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    TestNode* node = jsb_get_native<TestNode>(cx, args.thisv());
    if (!node) {
        return false;
    }
    args.rval().set(JS::Int32Value(node->value));
    return true;
}

// nodes.valueOf(node): the same through an argument.
bool valueOfNode(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    TestNode* node = jsb_get_native<TestNode>(cx, args.get(0));
    if (!node) {
        return false;
    }
    args.rval().set(JS::Int32Value(node->value));
    return true;
}

void registerTestNode(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, JS_NewPlainObject(cx));
    JS_DefineFunction(cx, proto, "value", nodeValue, 0, 7);
    jsb_register_class<TestNode>(cx, &kTestNodeClass, proto);
    static const JSBFunction functions[] = {{"valueOf", valueOfNode, 1, 7}};
    jsb_define_object(cx, global, "nodes", functions);
}

class ProxyTest : public testing::Test {
protected:
    void SetUp() override {
        useCallback(registerTestNode);
        testCore()->reset();
        cx = testCore()->getGlobalContext();
    }

    // Makes the script object of the native the global `name`.
    void expose(const char* name, js_proxy_t* proxy) {
        JS::RootedObject global(cx, testCore()->getGlobalObject());
        JS::RootedValue v(cx, JS::ObjectValue(*proxy->obj.get()));
        ASSERT_TRUE(JS_SetProperty(cx, global, name, v));
    }

    JSContext* cx = nullptr;
};

}  // namespace

TEST_F(ProxyTest, OneScriptObjectPerNativeMadeOnFirstUse) {
    TestNode* node = new TestNode();
    node->value = 12;
    EXPECT_EQ(jsb_find_proxy(node), nullptr);
    js_proxy_t* proxy = js_get_or_create_proxy(cx, node);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(js_get_or_create_proxy(cx, node), proxy);
    EXPECT_EQ(proxy->ptr, static_cast<cocos2d::CCObject*>(node));
    EXPECT_EQ(jsb_get_js_proxy(proxy->obj), proxy);
    EXPECT_TRUE(node->m_bHasScriptObject);

    expose("node", proxy);
    EXPECT_EQ(evalToString("node.value() + nodes.valueOf(node)"), "24");
    // The rooted object survives a compacting collection, which may move it.
    JS::PrepareForFullGC(cx);
    JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
    EXPECT_EQ(evalToString("node.value()"), "12");
    EXPECT_EQ(jsb_get_js_proxy(js_get_or_create_proxy(cx, node)->obj), proxy);
    node->release();
}

TEST_F(ProxyTest, TypesWithoutBindingClassGiveNoProxy) {
    Unbound* unbound = new Unbound();
    EXPECT_EQ(js_get_or_create_proxy(cx, unbound), nullptr);
    EXPECT_FALSE(unbound->m_bHasScriptObject);
    unbound->release();
    EXPECT_EQ(js_get_or_create_proxy<TestNode>(cx, nullptr), nullptr);

    // A subclass without a class of its own borrows the one of the type it is asked for as.
    DerivedNode* derived = new DerivedNode();
    derived->value = 3;
    js_proxy_t* proxy = js_get_or_create_proxy<TestNode>(cx, derived);
    ASSERT_NE(proxy, nullptr);
    expose("derived", proxy);
    EXPECT_EQ(evalToString("derived.value()"), "3");
    derived->release();
}

TEST_F(ProxyTest, InvalidNativeObjectIsReportedWithoutLogLines) {
    const char* arguments[] = {"5", "null", "undefined", "({})",
                               "Object.create(Object.getPrototypeOf(node))"};
    TestNode* node = new TestNode();
    expose("node", js_get_or_create_proxy(cx, node));
    for (const char* argument : arguments) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(outcome(std::string("nodes.valueOf(") + argument + ")"), "threw:Invalid Native Object")
            << argument;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << argument;
    }
    node->release();
}

TEST_F(ProxyTest, ProxyGoesWithItsNative) {
    TestNode* node = new TestNode();
    js_proxy_t* proxy = js_get_or_create_proxy(cx, node);
    JS::RootedObject obj(cx, proxy->obj);
    expose("node", proxy);

    node->release();
    EXPECT_EQ(jsb_find_proxy(node), nullptr);
    EXPECT_EQ(jsb_get_js_proxy(obj), nullptr);
    EXPECT_EQ(outcome("node.value()"), "threw:Invalid Native Object");
    EXPECT_EQ(outcome("nodes.valueOf(node)"), "threw:Invalid Native Object");
}

TEST_F(ProxyTest, ResetDropsEveryProxyAndNativesLive) {
    TestNode* node = new TestNode();
    node->value = 5;
    js_get_or_create_proxy(cx, node);

    testCore()->reset();
    cx = testCore()->getGlobalContext();
    EXPECT_EQ(jsb_find_proxy(node), nullptr);
    EXPECT_FALSE(node->m_bHasScriptObject);
    EXPECT_EQ(node->value, 5);

    js_proxy_t* fresh = js_get_or_create_proxy(cx, node);
    ASSERT_NE(fresh, nullptr);
    expose("node", fresh);
    EXPECT_EQ(evalToString("node.value()"), "5");
    node->release();
    EXPECT_EQ(outcome("node.value()"), "threw:Invalid Native Object");
}
