// Random tables through the query result text that both stores answer with: every value of every type,
// texts of valid UTF-8 with any code point, quotes, backslashes and control characters in values and
// column names. The text must parse as JSON and give back each value.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CppSQLite3.h"
#include "FuzzSupport.h"
#include "TempManager.h"

namespace {

enum Kind { kInteger, kReal, kText, kNull, kBlob, kKinds };

struct Value {
    Kind kind = kNull;
    long long integer = 0;
    double real = 0;
    std::string bytes;  // text or blob: valid UTF-8
};

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Mostly ASCII, which holds the characters that need escaping, with any other code point now and then.
std::string utf8Text(FuzzedDataProvider& input, bool withNul) {
    std::string text;
    const size_t count = input.ConsumeIntegralInRange<size_t>(0, 24);
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = input.ConsumeBool() ? input.ConsumeIntegralInRange<uint32_t>(0, 0x7F)
                                         : input.ConsumeIntegralInRange<uint32_t>(0, 0x10FFFF);
        if (c >= 0xD800 && c <= 0xDFFF) {
            c -= 0x800;  // surrogates are no code points of their own
        }
        if (c == 0 && !withNul) {
            c = 1;
        }
        appendUtf8(text, c);
    }
    return text;
}

std::string hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string literal(const Value& value) {
    switch (value.kind) {
        case kInteger:
            return std::to_string(value.integer);
        case kReal: {
            char text[40];
            snprintf(text, sizeof text, "%.17g", value.real);
            return std::string("CAST(") + text + " AS REAL)";
        }
        case kText:
            return "CAST(X'" + hex(value.bytes) + "' AS TEXT)";
        case kBlob:
            return "X'" + hex(value.bytes) + "'";
        default:
            return "NULL";
    }
}

void checkValue(const nlohmann::ordered_json& json, const Value& value) {
    switch (value.kind) {
        case kInteger:
            FUZZ_CHECK(json.is_number_integer() && json.get<long long>() == value.integer);
            break;
        case kReal: {
            // SQLite's own text of the value (15 significant digits).
            char text[40];
            sqlite3_snprintf(sizeof text, text, "%!.15g", value.real);
            FUZZ_CHECK(json.is_string() && json.get<std::string>() == text);
            break;
        }
        case kText:
            // The wrapper hands values over as C strings, so a text ends at its first NUL.
            FUZZ_CHECK(json.is_string() &&
                       json.get<std::string>() == value.bytes.substr(0, value.bytes.find('\0')));
            break;
        case kBlob:
            FUZZ_CHECK(json.is_string() && json.get<std::string>() == value.bytes);
            break;
        default:
            FUZZ_CHECK(json.is_null());
            break;
    }
}

std::string quotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const size_t columns = input.ConsumeIntegralInRange<size_t>(1, 6);
    const size_t rows = input.ConsumeIntegralInRange<size_t>(0, 6);
    std::vector<std::string> names;
    std::string create = "CREATE TABLE t(";
    for (size_t i = 0; i < columns; ++i) {
        // Names are kept apart by their number: SQLite refuses two columns of one name.
        names.push_back("c" + std::to_string(i) + utf8Text(input, false));
        create += (i ? "," : "") + quotedName(names.back());
    }
    create += ")";

    std::vector<std::vector<Value>> table(rows);
    for (std::vector<Value>& row : table) {
        for (size_t i = 0; i < columns; ++i) {
            Value value;
            value.kind = static_cast<Kind>(input.ConsumeIntegralInRange<int>(0, kKinds - 1));
            if (value.kind == kInteger) {
                value.integer = input.ConsumeIntegral<long long>();
            } else if (value.kind == kReal) {
                value.real = input.ConsumeFloatingPoint<double>();
                if (!std::isfinite(value.real)) {
                    value.real = 0.5;  // SQL has no literal for these
                }
            } else if (value.kind == kText || value.kind == kBlob) {
                value.bytes = utf8Text(input, value.kind == kText);
            }
            row.push_back(value);
        }
    }

    CppSQLite3DB db;
    db.open(":memory:");
    db.execDML(create.c_str());
    for (const std::vector<Value>& row : table) {
        std::string insert = "INSERT INTO t VALUES(";
        for (size_t i = 0; i < row.size(); ++i) {
            insert += (i ? "," : "") + literal(row[i]);
        }
        db.execDML((insert + ")").c_str());
    }
    CppSQLite3Query query = db.execQuery("SELECT * FROM t ORDER BY rowid");
    const std::string text = queryResultText(query);

    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    FUZZ_CHECK(!json.is_discarded() && json.is_array() && json.size() == rows);
    for (size_t r = 0; r < rows; ++r) {
        const nlohmann::ordered_json& object = json[r];
        FUZZ_CHECK(object.is_object() && object.size() == columns);
        size_t i = 0;
        for (auto member = object.begin(); member != object.end(); ++member, ++i) {
            FUZZ_CHECK(member.key() == names[i]);
            checkValue(member.value(), table[r][i]);
        }
    }
    return 0;
}
