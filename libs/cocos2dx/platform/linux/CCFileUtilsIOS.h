#ifndef CC_FILE_UTILS_IOS_H
#define CC_FILE_UTILS_IOS_H

#include <string>

#include "platform/CCFileUtils.h"

namespace cocos2d {

// The file utility of this platform. A read-only folder stands for the application bundle and a
// separate folder for the Documents folder; the host sets both at launch, before any other thread runs.
// Defaults: the bundle is the current working directory, Documents is $HOME/Documents (/tmp/Documents
// when HOME is unset).
class CCFileUtilsIOS : public CCFileUtils {
public:
    CCFileUtilsIOS();

    // A relative folder is taken from the current working directory. Search paths set earlier keep the
    // root they were resolved against.
    void setBundleRoot(const std::string& path);
    const std::string& getBundleRoot() const { return m_strDefaultResRootPath; }

    // Creates the folder (with its parents) when it is missing, as the writable folder always exists.
    void setDocumentsPath(const std::string& path);

    std::string getWritablePath() override { return m_strWritablePath; }
    bool isFileExist(const std::string& path) override;

private:
    std::string m_strWritablePath;  // ends with "/"
};

}  // namespace cocos2d

#endif
