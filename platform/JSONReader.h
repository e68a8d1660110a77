#ifndef ZELVO_PLATFORM_JSONREADER_H
#define ZELVO_PLATFORM_JSONREADER_H

#include <initializer_list>
#include <memory>
#include <string>

// A JSON text read into a value with keyed access. Nothing here throws: a text that does not parse gives
// a value that is not an object, and every accessor of a missing or mismatched member gives its empty
// answer.
class JSONReader {
public:
    // Parses the whole UTF-8 text.
    static JSONReader parse(const std::string& text);
    ~JSONReader();
    JSONReader(JSONReader&&) noexcept;
    JSONReader& operator=(JSONReader&&) noexcept;

    bool parsed() const;
    bool isObject() const;
    bool hasKey(const std::string& key) const;

    // As the platform's intValue: an integer as it is (clamped to int), a real number truncated, a
    // boolean 1 or 0, a text by its leading decimal integer (0 when it has none); anything else 0.
    int intForKey(const std::string& key) const;
    // A text as it is, a number or boolean in its JSON form; anything else "".
    std::string stringForKey(const std::string& key) const;

    // For the log: an object's members in compact JSON, a nested array or object only as "[…]" or "{…}",
    // and the members named in `hidden` masked (maskedCredential); for anything else its kind.
    std::string description(std::initializer_list<const char*> hidden = {}) const;

private:
    struct Value;
    explicit JSONReader(std::unique_ptr<Value> value);
    std::unique_ptr<Value> m_value;
};

#endif
