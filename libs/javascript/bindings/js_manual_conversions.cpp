#include "js_manual_conversions.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include <js/Array.h>
#include <js/CharacterEncoding.h>
#include <js/Conversions.h>
#include <js/Exception.h>
#include <js/PropertyAndElement.h>
#include <js/String.h>

#include "cocoa/CCString.h"
#include "jsb_frame.h"

using cocos2d::CCPoint;
using cocos2d::CCRect;
using cocos2d::CCSize;
using cocos2d::CCString;

namespace {

// Conversions may call script code (valueOf, toString). An exception left by an earlier conversion of the
// same call is put aside meanwhile, so that no script runs with it pending, and put back afterwards, so
// that the script sees the call's first failure. Construct it before any other root of the converter.
class ConversionScope {
public:
    explicit ConversionScope(JSContext* cx) {
        if (JS_IsExceptionPending(cx)) {
            m_earlier.emplace(cx);
        }
    }
    ~ConversionScope() {
        if (m_earlier) {
            m_earlier->restore();
        }
    }

private:
    std::optional<JS::AutoSaveExceptionState> m_earlier;
};

const char16_t kReplacement = 0xFFFD;

template <class T>
void store(T* target, T value) {
    if (target) {
        *target = value;
    }
}

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string* out, char32_t codePoint) {
    if (codePoint < 0x80) {
        *out += static_cast<char>(codePoint);
        return;
    }
    const int extra = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
    static const unsigned char kLeads[] = {0, 0xC0, 0xE0, 0xF0};
    *out += static_cast<char>(kLeads[extra] | (codePoint >> (6 * extra)));
    for (int shift = 6 * (extra - 1); shift >= 0; shift -= 6) {
        *out += static_cast<char>(0x80 | ((codePoint >> shift) & 0x3F));
    }
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed sequence at `s` (at most `left` bytes), or the length of its maximal invalid
// prefix as a negative number; `codePoint` gets the decoded value.
int decodeUtf8(const unsigned char* s, size_t left, char32_t* codePoint) {
    const unsigned char lead = s[0];
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    // The second byte's bounds shut out overlong forms, surrogates and values above U+10FFFF.
    int length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return -1;
    }
    char32_t value = lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        if (static_cast<size_t>(i) >= left) {
            return -i;
        }
        const unsigned char byte = s[i];
        const bool inRange = i == 1 ? byte >= low && byte <= high : isContinuation(byte);
        if (!inRange) {
            return -i;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    *codePoint = value;
    return length;
}

// Number conversion in which NaN counts as a failure.
bool toNumber(JSContext* cx, JS::HandleValue v, double* out) {
    return JS::ToNumber(cx, v, out) && !std::isnan(*out);
}

// The two named properties of an object, each converted to a number other than NaN.
bool numberPair(JSContext* cx, JS::HandleValue v, const char* first, const char* second, double* a,
                double* b) {
    if (!v.isObject()) {
        return false;
    }
    JS::RootedObject obj(cx, &v.toObject());
    JS::RootedValue value(cx);
    return JS_GetProperty(cx, obj, first, &value) && toNumber(cx, value, a) &&
           JS_GetProperty(cx, obj, second, &value) && toNumber(cx, value, b);
}

JS::Value numberPairObject(JSContext* cx, const char* first, float a, const char* second, float b) {
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    JS::RootedValue value(cx, JS::NumberValue(a));
    if (!obj || !JS_SetProperty(cx, obj, first, value)) {
        return JS::NullValue();
    }
    value = JS::NumberValue(b);
    return JS_SetProperty(cx, obj, second, value) ? JS::ObjectValue(*obj) : JS::NullValue();
}

}  // namespace

bool jsval_to_charptr(JSContext* cx, JS::HandleValue v, const char** out) {
    ConversionScope scope(cx);
    JS::RootedString str(cx, JS::ToString(cx, v));
    JSB_PRECONDITION2(str, cx, "invalid string");
    JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, str);
    JSB_PRECONDITION2(utf8, cx, "Error creating string from UTF8");
    *out = CCString::create(utf8.get())->getCString();
    return true;
}

bool jsval_to_int32(JSContext* cx, JS::HandleValue v, int32_t* out) {
    ConversionScope scope(cx);
    double number = 0;
    JSB_PRECONDITION2(toNumber(cx, v, &number), cx, "Error processing arguments");
    *out = JS::ToInt32(number);
    return true;
}

bool jsval_to_float(JSContext* cx, JS::HandleValue v, float* out) {
    ConversionScope scope(cx);
    double number = 0;
    JSB_PRECONDITION2(toNumber(cx, v, &number), cx, "Error processing arguments");
    *out = static_cast<float>(number);
    return true;
}

bool jsval_to_int(JSContext* cx, JS::HandleValue v, int* out) {
    static_assert(sizeof(int) == sizeof(int32_t), "int is the 32-bit integer here");
    int32_t number = 0;
    if (!jsval_to_int32(cx, v, &number)) {
        return false;
    }
    *out = number;
    return true;
}

bool jsval_to_ccsize(JSContext* cx, JS::HandleValue v, CCSize* out) {
    ConversionScope scope(cx);
    double w = 0;
    double h = 0;
    JSB_PRECONDITION2(numberPair(cx, v, "width", "height", &w, &h), cx, "Error processing arguments");
    *out = CCSize(static_cast<float>(w), static_cast<float>(h));
    return true;
}

bool jsval_to_ccpoint(JSContext* cx, JS::HandleValue v, CCPoint* out) {
    ConversionScope scope(cx);
    double x = 0;
    double y = 0;
    JSB_PRECONDITION2(numberPair(cx, v, "x", "y", &x, &y), cx, "Error processing arguments");
    *out = CCPoint(static_cast<float>(x), static_cast<float>(y));
    return true;
}

bool jsval_to_std_vector_string(JSContext* cx, JS::HandleValue v, std::vector<std::string>* out) {
    ConversionScope scope(cx);
    bool isArray = false;
    JSB_PRECONDITION2(JS::IsArrayObject(cx, v, &isArray) && isArray, cx, "Error processing arguments");
    JS::RootedObject array(cx, &v.toObject());
    uint32_t length = 0;
    JSB_PRECONDITION2(JS::GetArrayLength(cx, array, &length), cx, "Error processing arguments");
    std::vector<std::string> texts;
    JS::RootedValue element(cx);
    for (uint32_t i = 0; i < length; ++i) {
        JSB_PRECONDITION2(JS_GetElement(cx, array, i, &element), cx, "Error processing arguments");
        const char* text = nullptr;
        if (!jsval_to_charptr(cx, element, &text)) {
            return false;
        }
        texts.push_back(text);
    }
    out->swap(texts);
    return true;
}

JS::Value ccpoint_to_jsval(JSContext* cx, const CCPoint& point) {
    return numberPairObject(cx, "x", point.x, "y", point.y);
}

JS::Value ccsize_to_jsval(JSContext* cx, const CCSize& size) {
    return numberPairObject(cx, "width", size.width, "height", size.height);
}

JS::Value ccrect_to_jsval(JSContext* cx, const CCRect& rect) {
    JS::RootedValue point(cx, ccpoint_to_jsval(cx, rect.origin));
    if (!point.isObject()) {
        return JS::NullValue();
    }
    JS::RootedObject obj(cx, &point.toObject());
    JS::RootedValue value(cx, JS::NumberValue(rect.size.width));
    if (!JS_SetProperty(cx, obj, "width", value)) {
        return JS::NullValue();
    }
    value = JS::NumberValue(rect.size.height);
    return JS_SetProperty(cx, obj, "height", value) ? point.get() : JS::NullValue();
}

JS::Value std_vector_string_to_jsval(JSContext* cx, const std::vector<std::string>& texts) {
    JS::RootedObject array(cx, JS::NewArrayObject(cx, texts.size()));
    if (!array) {
        return JS::NullValue();
    }
    JS::RootedValue element(cx);
    for (size_t i = 0; i < texts.size(); ++i) {
        element = std_string_to_jsval(cx, texts[i]);
        if (!JS_SetElement(cx, array, static_cast<uint32_t>(i), element)) {
            return JS::NullValue();
        }
    }
    return JS::ObjectValue(*array);
}

JS::Value charptr_to_jsval(JSContext* cx, const char* text) {
    if (!text || !*text) {
        return JS_GetEmptyStringValue(cx);
    }
    JSString* str = JS_NewStringCopyZ(cx, text);
    return str ? JS::StringValue(str) : JS::NullValue();
}

JS::Value std_string_to_jsval(JSContext* cx, const std::string& text) {
    int length = 0;
    unsigned short* utf16 = cc_utf8_to_utf16(text.c_str(), -1, &length);
    JSString* str = length > 0 ? JS_NewUCStringCopyZ(cx, reinterpret_cast<const char16_t*>(utf16)) : nullptr;
    delete[] utf16;
    return str ? JS::StringValue(str) : JS::NullValue();
}

JSString* jsb_utf8_to_jsstring(JSContext* cx, const char* text, size_t length) {
    const void* nul = memchr(text, '\0', length);
    if (nul) {
        length = static_cast<size_t>(static_cast<const char*>(nul) - text);
    }
    // Checked before decoding, in bytes: a text never has more units than bytes, and one beyond the limit
    // in bytes could fit only if it were mostly multi-byte characters.
    if (length > JS::MaxStringLength) {
        JS_ReportError(cx, "text too long for a script string");
        return nullptr;
    }
    int units = 0;
    std::unique_ptr<unsigned short[]> utf16;
    try {
        utf16.reset(cc_utf8_to_utf16(text, static_cast<int>(length), &units));
    } catch (const std::bad_alloc&) {
        JS_ReportOutOfMemory(cx);
        return nullptr;
    }
    return JS_NewUCStringCopyN(cx, reinterpret_cast<const char16_t*>(utf16.get()),
                               static_cast<size_t>(units));
}

bool jsb_set_utf8_result(JSContext* cx, const char* text, size_t length, JS::MutableHandleValue result) {
    JSString* str = jsb_utf8_to_jsstring(cx, text, length);
    if (!str) {
        return false;
    }
    result.setString(str);
    return true;
}

unsigned short* cc_utf8_to_utf16(const char* text, int length, int* outLength) {
    store(outLength, 0);
    if (!text) {
        return nullptr;
    }
    const size_t size = length < 0 ? strlen(text) : static_cast<size_t>(length);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    // Never more units than bytes, plus the terminating 0.
    unsigned short* out = new unsigned short[size + 1];
    size_t units = 0;
    for (size_t i = 0; i < size;) {
        char32_t codePoint = 0;
        const int consumed = decodeUtf8(bytes + i, size - i, &codePoint);
        if (consumed < 0) {
            out[units++] = kReplacement;
            i += static_cast<size_t>(-consumed);
            continue;
        }
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            out[units++] = static_cast<unsigned short>(0xD800 + (codePoint >> 10));
            out[units++] = static_cast<unsigned short>(0xDC00 + (codePoint & 0x3FF));
        } else {
            out[units++] = static_cast<unsigned short>(codePoint);
        }
        i += static_cast<size_t>(consumed);
    }
    out[units] = 0;
    store(outLength, static_cast<int>(units));
    return out;
}

char* cc_utf16_to_utf8(const unsigned short* text, long length, long* read, long* written) {
    store(read, 0L);
    store(written, 0L);
    if (!text) {
        return nullptr;
    }
    std::string utf8;
    for (long i = 0; (length < 0 || i < length) && text[i] != 0; ++i) {
        char32_t codePoint = text[i];
        if (isHighSurrogate(codePoint) && (length < 0 || i + 1 < length) && isLowSurrogate(text[i + 1])) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (isHighSurrogate(codePoint) || isLowSurrogate(codePoint)) {
            store(read, i);
            return nullptr;
        }
        appendUtf8(&utf8, codePoint);
        store(read, i + 1);
    }
    char* out = new char[utf8.size() + 1];
    memcpy(out, utf8.c_str(), utf8.size() + 1);
    store(written, static_cast<long>(utf8.size()));
    return out;
}
