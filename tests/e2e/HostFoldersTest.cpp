// The Documents folder the host is given: made when missing, and tried with a file; a folder that cannot
// be used is refused with the step that failed, its path and the system's reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HostFolders.h"
#include "ZelvoProcess.h"

namespace fs = std::filesystem;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

// A folder's append-only flag: files can be made there but not removed, also by root. False where the
// file system or the process's rights do not allow it.
bool setAppendOnly(const std::string& folder, bool on) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

TEST(DocumentsFolderTest, AMissingFolderIsMadeWithItsParentsAndLeftEmpty) {
    e2e::TempFolder folder;
    std::string failure;
    const std::string made = prepareDocumentsFolder(folder.path() + "/a/b/../c/", &failure);

    EXPECT_EQ(made, fs::canonical(folder.path() + "/a/c").string());
    EXPECT_TRUE(fs::is_empty(made));
    EXPECT_THAT(failure, IsEmpty());
}

TEST(DocumentsFolderTest, EachFailingStepIsNamedWithItsPathAndReason) {
    e2e::TempFolder folder;
    const std::string file = folder.path() + "/file";
    std::ofstream(file) << "x";
    const struct {
        std::string path;
        std::string failure;
    } cases[] = {
        {file + "/Documents", "making the folder \"" + file + "/Documents\" failed: Not a directory"},
        {file, "opening the folder \"" + file + "\" failed: Not a directory"},
        // Root may write anywhere by access(), but nothing can be made in /proc.
        {"/proc",
         "creating the test file \"/proc/.zelvo-write-test-XXXXXX\" failed: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string failure;
        EXPECT_EQ(prepareDocumentsFolder(c.path, &failure), "");
        EXPECT_EQ(failure, c.failure);
    }
}

TEST(DocumentsFolderTest, ATestFileThatCannotBeRemovedIsNamed) {
    e2e::TempFolder folder;
    const std::string documents = folder.path() + "/Documents";
    fs::create_directory(documents);
    if (!setAppendOnly(documents, true))
        GTEST_SKIP() << "no append-only folders here";
    std::string failure;
    const std::string made = prepareDocumentsFolder(documents, &failure);
    setAppendOnly(documents, false);

    EXPECT_EQ(made, "");
    EXPECT_THAT(failure, StartsWith("removing the test file \"" + documents + "/.zelvo-write-test-"));
    EXPECT_THAT(failure, testing::EndsWith("\" failed: Operation not permitted"));
}

// The engine and the platform have a Documents folder of their own until the host sets the one in use:
// a run makes only that one, not the default in the home folder.
TEST(DocumentsFolderTest, ARunMakesNoFolderButTheOneInUse) {
    e2e::TempFolder folder;
    const std::string home = folder.path() + "/home";
    fs::create_directory(home);
    const e2e::ScopedVariable homeVariable("HOME", home);
    const e2e::ZelvoRun run =
        e2e::runZelvo({"--bundle", ZELVO_DEMO_DIR "/bundle", "--documents", folder.path() + "/docs"},
                      {"wait-for main.js of the bundle", "quit"});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_TRUE(fs::is_directory(folder.path() + "/docs"));
}

}  // namespace
