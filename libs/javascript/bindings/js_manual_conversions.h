#ifndef JS_MANUAL_CONVERSIONS_H
#define JS_MANUAL_CONVERSIONS_H

// Value converters between script values and native ones. A failing script-to-native converter logs its
// two error lines, reports its message unless an exception is already pending, leaves the target as it
// was and returns false. Converters run one after another within a call even after a failure; the first
// reported exception is the one the script sees.

#include <cstdint>
#include <string>
#include <vector>

#include <jsapi.h>

#include "cocoa/CCGeometry.h"

// The value as the script language turns it into a string ("true", "null", "undefined", numbers), up to
// its first NUL, as UTF-8 in an autoreleased CCString: valid until the autorelease pool is drained.
bool jsval_to_charptr(JSContext* cx, JS::HandleValue v, const char** out);

// Number conversion ("2" gives 2), cut toward zero and wrapped to 32 bits (2^32 + 5 gives 5, infinities
// give 0); NaN fails.
bool jsval_to_int32(JSContext* cx, JS::HandleValue v, int32_t* out);
bool jsval_to_int(JSContext* cx, JS::HandleValue v, int* out);

// Number conversion; NaN fails.
bool jsval_to_float(JSContext* cx, JS::HandleValue v, float* out);

// An object whose "width" and "height" convert to numbers other than NaN.
bool jsval_to_ccsize(JSContext* cx, JS::HandleValue v, cocos2d::CCSize* out);
// An object whose "x" and "y" convert to numbers other than NaN.
bool jsval_to_ccpoint(JSContext* cx, JS::HandleValue v, cocos2d::CCPoint* out);
// An array whose elements convert as jsval_to_charptr does.
bool jsval_to_std_vector_string(JSContext* cx, JS::HandleValue v, std::vector<std::string>* out);

// Plain objects {x, y} and {width, height}; null when they cannot be made.
JS::Value ccpoint_to_jsval(JSContext* cx, const cocos2d::CCPoint& point);
JS::Value ccsize_to_jsval(JSContext* cx, const cocos2d::CCSize& size);
// A plain object {x, y, width, height}; null when it cannot be made.
JS::Value ccrect_to_jsval(JSContext* cx, const cocos2d::CCRect& rect);
// An array of the texts, each as std_string_to_jsval makes it; null when it cannot be made.
JS::Value std_vector_string_to_jsval(JSContext* cx, const std::vector<std::string>& texts);

inline JS::Value int_to_jsval(JSContext* cx, int number) {
    (void)cx;
    return JS::Int32Value(number);
}

// One character per byte (codes 0 to 255, no UTF-8 decoding) up to the first NUL; null gives "".
JS::Value charptr_to_jsval(JSContext* cx, const char* text);

// The text up to its first NUL, decoded as UTF-8; a text with no characters gives null.
JS::Value std_string_to_jsval(JSContext* cx, const std::string& text);

// The UTF-8 text up to its first NUL (`length` bytes when there is none) as a script string, decoded as
// cc_utf8_to_utf16 does. Null, with an exception pending, when the engine cannot make it: longer than the
// longest script string, or no memory.
JSString* jsb_utf8_to_jsstring(JSContext* cx, const char* text, size_t length);
// That string set as a native's result; false, with the exception pending, when it cannot be made.
bool jsb_set_utf8_result(JSContext* cx, const char* text, size_t length, JS::MutableHandleValue result);
inline bool jsb_set_utf8_result(JSContext* cx, const std::string& text, JS::MutableHandleValue result) {
    return jsb_set_utf8_result(cx, text.data(), text.size(), result);
}

// UTF-8 to UTF-16 with a terminating 0 unit, freed with delete[]. `length` counts bytes (-1: up to the
// first NUL); an invalid or cut-off sequence becomes U+FFFD. `outLength` gets the units before the 0.
// Null for null input.
unsigned short* cc_utf8_to_utf16(const char* text, int length = -1, int* outLength = nullptr);

// UTF-16 to UTF-8 with a terminating NUL, freed with delete[]. Reads at most `length` units (-1: no
// limit) and stops at the first 0 unit. An unpaired surrogate gives null. `read` gets the units consumed
// (up to the bad unit on failure), `written` the bytes before the NUL (0 on failure).
char* cc_utf16_to_utf8(const unsigned short* text, long length, long* read, long* written);

#endif
