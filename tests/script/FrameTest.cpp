#include <gtest/gtest.h>

#include <string>

#include "ScriptTestSupport.h"
#include "js_manual_conversions.h"
#include "jsb_frame.h"

namespace {

bool named(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().set(charptr_to_jsval(cx, "native"));
    return true;
}

// product(a, b): exactly two integers, both converted before either is checked.
bool product(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 2);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    int32_t a = 0;
    int32_t b = 0;
    bool ok = jsval_to_int32(cx, args[0], &a);
    ok &= jsval_to_int32(cx, args[1], &b);
    JSB_CHECK_CONVERSIONS(cx, ok);
    args.rval().set(int_to_jsval(cx, a * b));
    return true;
}

// echo(text): the UTF-8 bytes the native received, handed back one character per byte.
bool echo(JSContext* cx, unsigned argc, JS::Value* vp) {
    JSB_CHECK_ARGC(cx, argc, 1);
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* text = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args[0], &text));
    args.rval().set(charptr_to_jsval(cx, text));
    return true;
}

bool reportText(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    const char* text = nullptr;
    JSB_CHECK_CONVERSIONS(cx, jsval_to_charptr(cx, args.get(0), &text));
    JS_ReportError(cx, text);
    return false;
}

bool plainObject(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().setObjectOrNull(JS_NewObject(cx, NULL, NULL, NULL));
    return true;
}

void registerStandIns(JSContext* cx, JS::HandleObject global) {
    static const JSBFunction attrs[] = {
        {"fixed", named, 1, 7},
        {"permanent", named, 2, 5},
        {"hidden", named, 3, 2},
    };
    static const JSBFunction calls[] = {
        {"product", product, 2, 7},
        {"echo", echo, 1, 7},
        {"reportText", reportText, 1, 7},
        {"plainObject", plainObject, 0, 7},
    };
    jsb_define_object(cx, global, "attrs", attrs);
    jsb_define_object(cx, global, "calls", calls);
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        useCallback(registerStandIns);
        testCore()->reset();
    }
};

}  // namespace

TEST_F(FrameTest, ObjectsAreOrdinaryGlobalProperties) {
    EXPECT_EQ(evalToString("var d = Object.getOwnPropertyDescriptor(globalThis, 'attrs');"
                           "[d.enumerable, d.writable, d.configurable, Object.getPrototypeOf(attrs) === "
                           "Object.prototype].join()"),
              "true,true,true,true");
    EXPECT_EQ(evalToString("attrs.fixed.length + ',' + attrs.permanent.length + ',' + attrs.hidden.length"),
              "1,2,3");
}

TEST_F(FrameTest, AttributesDecideListingAssignmentAndDeletion) {
    EXPECT_EQ(evalToString("var names = []; for (var n in attrs) names.push(n); names.join()"),
              "fixed,permanent");
    const struct {
        const char* name;
        const char* afterAssignment;
        const char* afterDelete;
    } cases[] = {
        {"fixed", "function", "function"},
        {"permanent", "number", "function"},
        {"hidden", "function", "undefined"},
    };
    for (const auto& c : cases) {
        const std::string f = std::string("attrs.") + c.name;
        testCore()->reset();
        EXPECT_EQ(evalToString((f + " = 1; typeof " + f).c_str()), c.afterAssignment) << c.name;
        testCore()->reset();
        EXPECT_EQ(evalToString(("delete " + f + "; typeof " + f).c_str()), c.afterDelete) << c.name;
    }
}

TEST_F(FrameTest, ArgumentCountMustBeExact) {
    const struct {
        const char* call;
        const char* outcome;
        int errorLines;
    } cases[] = {
        {"calls.product(6, 7)", "ok:42", 0},
        {"calls.product(6)", "threw:Invalid number of arguments", 1},
        {"calls.product(6, 7, 8)", "threw:Invalid number of arguments", 1},
        {"calls.product()", "threw:Invalid number of arguments", 1},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(outcome(c.call), c.outcome) << c.call;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(errorLineCount(out), c.errorLines) << c.call;
        if (c.errorLines > 0) {
            EXPECT_NE(out.find(", Function: product\nCocos2d: Invalid number of arguments\n"),
                      std::string::npos)
                << out;
        }
    }
}

TEST_F(FrameTest, TwoFailingConversionsThrowOnceWithTheFirstFailure) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(outcome("calls.product(NaN, 'x')"), "threw:Error processing arguments");
    // Each converter logs, then the native does; only the first converter reported.
    EXPECT_EQ(errorLineCount(testing::internal::GetCapturedStdout()), 3);

    // Both conversions run; the second one's exception does not replace the first.
    EXPECT_EQ(evalToString("var seen = [], r;"
                           "try { calls.product({valueOf() { seen.push(1); throw 'first'; }},"
                           "                    {valueOf() { seen.push(2); throw 'second'; }}); }"
                           "catch (e) { r = e; }"
                           "r + ' ' + seen.join()"),
              "first 1,2");
    EXPECT_EQ(outcome("calls.product(NaN, {valueOf() { throw 'second'; }})"),
              "threw:Error processing arguments");
}

TEST_F(FrameTest, TextArrivesAsUtf8AndCharptrResultsTakeOneCharacterPerByte) {
    EXPECT_EQ(evalToString(
                  "var r = calls.echo('\\u00e9'); r.length + ':' + r.charCodeAt(0) + ',' + r.charCodeAt(1)"),
              "2:195,169");
    EXPECT_EQ(outcome("calls.echo(12.5)"), "ok:12.5");
}

TEST_F(FrameTest, ReportedTextIsNeverAFormat) {
    EXPECT_EQ(outcome("calls.reportText('100% %s %n %d')"), "threw:100% %s %n %d");
}

TEST_F(FrameTest, ClassicPlainObjectHasObjectPrototype) {
    EXPECT_EQ(evalToString("var o = calls.plainObject(); Object.getPrototypeOf(o) === Object.prototype"),
              "true");
}
