#include "JSONReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "NSLog.h"

using nlohmann::json;

struct JSONReader::Value {
    json value;
};

namespace {

const json* member(const json& value, const std::string& key) {
    if (!value.is_object())
        return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

int clampToInt(double number) {
    if (std::isnan(number))
        return 0;
    return static_cast<int>(std::max<double>(INT_MIN, std::min<double>(INT_MAX, std::trunc(number))));
}

// A scalar in compact JSON; a container only by its brackets, so no depth reaches a recursive writer.
std::string scalarText(const json& value) {
    if (value.is_array())
        return "[…]";
    if (value.is_object())
        return "{…}";
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

JSONReader::JSONReader(std::unique_ptr<Value> value) : m_value(std::move(value)) {}
JSONReader::~JSONReader() = default;
JSONReader::JSONReader(JSONReader&&) noexcept = default;
JSONReader& JSONReader::operator=(JSONReader&&) noexcept = default;

JSONReader JSONReader::parse(const std::string& text) {
    std::unique_ptr<Value> value(new Value{json::parse(text, nullptr, false)});
    return JSONReader(std::move(value));
}

bool JSONReader::parsed() const {
    return !m_value->value.is_discarded();
}

bool JSONReader::isObject() const {
    return m_value->value.is_object();
}

bool JSONReader::hasKey(const std::string& key) const {
    return member(m_value->value, key) != nullptr;
}

int JSONReader::intForKey(const std::string& key) const {
    const json* value = member(m_value->value, key);
    if (value == nullptr)
        return 0;
    // Within int's range a double holds every integer exactly.
    if (value->is_number())
        return clampToInt(value->get<double>());
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        return clampToInt(static_cast<double>(strtoll(text.c_str(), nullptr, 10)));
    }
    return 0;
}

std::string JSONReader::stringForKey(const std::string& key) const {
    const json* value = member(m_value->value, key);
    if (value == nullptr)
        return "";
    if (value->is_string())
        return value->get<std::string>();
    if (value->is_number() || value->is_boolean())
        return value->dump();
    return "";
}

std::string JSONReader::description(std::initializer_list<const char*> hidden) const {
    const json& value = m_value->value;
    if (value.is_discarded())
        return "(not JSON)";
    if (!value.is_object())
        return value.is_array() ? "(an array)" : "(" + std::string(value.type_name()) + ")";
    std::string text = "{";
    for (auto it = value.begin(); it != value.end(); ++it) {
        const bool secret =
            std::any_of(hidden.begin(), hidden.end(), [&it](const char* name) { return it.key() == name; });
        if (text.size() > 1)
            text += ",";
        text += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ":";
        text += secret && it.value().is_string()
                    ? "\"" + maskedCredential(it.value().get<std::string>()) + "\""
                : secret ? "…"
                         : scalarText(it.value());
    }
    return text + "}";
}
