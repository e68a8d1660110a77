#ifndef CC_USER_DEFAULT_H
#define CC_USER_DEFAULT_H

#include <map>
#include <string>

namespace cocos2d {

// A small persistent key-value store. Values set live in memory until flush writes the whole store to
// its file at once (a temporary file renamed over the old one), so a reader sees either the old or the
// new store, never a mix. Keys and values may hold any bytes (a key ends at its first NUL). Main thread
// only.
class CCUserDefault {
public:
    // The store in the writable folder, file "UserDefault.dat"; created on first use, never destroyed.
    static CCUserDefault* sharedUserDefault();

    // Loads the store from `filePath`; a missing file gives an empty store, a damaged one keeps the
    // records before the damage.
    explicit CCUserDefault(const std::string& filePath);

    std::string getStringForKey(const char* key, const std::string& defaultValue = std::string()) const;
    void setStringForKey(const char* key, const std::string& value);

    // Returns false when the file could not be written; the old file then stays as it was.
    bool flush();

    const std::string& getFilePath() const { return m_filePath; }

private:
    void load();

    std::string m_filePath;
    std::map<std::string, std::string> m_values;
};

}  // namespace cocos2d

#endif
