#ifndef CC_FILE_UTILS_H
#define CC_FILE_UTILS_H

#include <string>
#include <vector>

namespace cocos2d {

// Resolves resource names through the search paths and reads whole files. Names resolve without any
// cache, so a file unpacked into the writable folder during a run is found by the next lookup.
// getFileData and fullPathForFilename may run on worker threads while the main thread leaves the search
// paths alone; they keep no mutable state of their own.
class CCFileUtils {
public:
    // The single instance (a CCFileUtilsIOS), created on first use and never destroyed, since worker
    // threads may still read files while static destructors run.
    static CCFileUtils* sharedFileUtils();

    virtual ~CCFileUtils() = default;

    // Reads the file that `filename` resolves to into a new[]'d buffer owned by the caller (delete[]),
    // with one NUL byte after the data so that text can be used as a C string; *size gets the byte
    // count (the NUL not included). A name that no folder holds, an unreadable file or anything but a
    // regular file gives null and size 0.
    // `mode` ("rb" or "r") reads the same bytes here; the file is always opened read-only.
    virtual unsigned char* getFileData(const char* filename, const char* mode, unsigned long* size);

    // An absolute name is returned unchanged. Otherwise the search paths in order, then the bundle root:
    // the first folder that holds a regular file of that name wins. The name itself when none does, and
    // always for a name that leads through an unpacking's journal.
    virtual std::string fullPathForFilename(const char* filename);
    // As fullPathForFilename with `folders` (absolute, each ending in "/") searched in place of the search
    // paths: for a caller that runs before they are set.
    std::string fullPathInFolders(const char* filename, const std::vector<std::string>& folders) const;

    const std::vector<std::string>& getSearchPaths() const { return m_searchPathArray; }
    // Every entry gets a trailing "/" and a relative entry is taken from the bundle root; duplicates stay.
    // The bundle root is searched after these entries without being listed.
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);

    // The Documents folder followed by "/".
    virtual std::string getWritablePath() = 0;

    // Empty, or leading through an unpacking's journal: false. An absolute path is asked of the file
    // system (a folder counts); any other path is asked of the bundle root alone. The search paths play
    // no part.
    virtual bool isFileExist(const std::string& path) = 0;

protected:
    CCFileUtils() = default;

    // Absolute, ends with "/".
    std::string m_strDefaultResRootPath;
    std::vector<std::string> m_searchPathArray;
};

}  // namespace cocos2d

#endif
