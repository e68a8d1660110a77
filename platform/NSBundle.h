#ifndef ZELVO_PLATFORM_NSBUNDLE_H
#define ZELVO_PLATFORM_NSBUNDLE_H

#include <map>
#include <string>

// The application bundle's identity. The host sets the identifier and the info-dictionary values from
// its settings before UIApplicationMain; afterwards they are only read, on the main thread.
class NSBundle {
public:
    static NSBundle* mainBundle();

    const std::string& bundleIdentifier() const { return m_identifier; }
    // The value for the key ("CFBundleVersion"), empty when the dictionary has none.
    std::string objectForInfoDictionaryKey(const std::string& key) const;

    // The bundle's folder; the host sets it at start.
    const std::string& bundlePath() const { return m_path; }
    void setBundlePath(const std::string& path) { m_path = path; }
    // The path of the regular file "name.type" (just "name" for an empty type) in the bundle, which may
    // lie in a sub-folder ("movies/op.mp4"); empty when there is none. An absolute name and one with a
    // ".." part are not looked up.
    std::string pathForResource(const std::string& name, const std::string& type) const;

    void setBundleIdentifier(const std::string& identifier) { m_identifier = identifier; }
    void setInfoDictionaryValue(const std::string& key, const std::string& value) { m_info[key] = value; }

private:
    NSBundle();

    std::string m_path = ".";
    std::string m_identifier;
    std::map<std::string, std::string> m_info;
};

#endif
