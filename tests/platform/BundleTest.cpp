// The bundle's resource lookup: a name may reach into the bundle's sub-folders, but never out of it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "NSBundle.h"

namespace fs = std::filesystem;

namespace {

TEST(BundleTest, ResourcesAreFoundInSubFoldersAndNamesThatCouldLeaveTheBundleAreRefused) {
    // mkdtemp replaces XXXXXX in place to make a fresh folder; the bundle lives inside it, so
    // outside.mp4 sits one level above the bundle.
    std::string root = (fs::temp_directory_path() / "bundle-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(&root[0]), nullptr);
    const std::string bundle = root + "/bundle";
    fs::create_directories(bundle + "/movies/clips");
    // "..intro.mp4" is a plain name that starts with two dots and must be found, so a name is not
    // refused just for starting with "..".
    for (const char* name : {"intro.mp4", "..intro.mp4", "movies/op.mp4"})
        std::ofstream(bundle + "/" + name) << "movie";
    std::ofstream(root + "/outside.mp4") << "movie";
    NSBundle::mainBundle()->setBundlePath(bundle);

    const struct {
        const char* name;
        const char* type;
        const char* found;  // inside the bundle; empty: not found
    } cases[] = {
        {"intro.mp4", "", "intro.mp4"},
        {"intro", "mp4", "intro.mp4"},
        {"movies/op.mp4", "", "movies/op.mp4"},
        {"movies/op", "mp4", "movies/op.mp4"},
        {"..intro.mp4", "", "..intro.mp4"},
        {"movies/missing.mp4", "", ""},
        {"movies/clips", "", ""},
        {"movies", "", ""},
        {"", "", ""},
        {"movies/../intro.mp4", "", ""},
        {"../outside.mp4", "", ""},
        {"..", "", ""},
        {"movies/..", "", ""},
    };
    // Directories, the empty name and any name with a ".." part give an empty path, even
    // movies/../intro.mp4, which would land back inside the bundle.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.type);
        const std::string expected = *c.found != '\0' ? bundle + "/" + c.found : "";
        EXPECT_EQ(NSBundle::mainBundle()->pathForResource(c.name, c.type), expected);
    }
    // An absolute path is refused even when it points into the bundle.
    EXPECT_EQ(NSBundle::mainBundle()->pathForResource(bundle + "/intro.mp4", ""), "");

    // The bundle path is set back to "." before the folder is removed.
    NSBundle::mainBundle()->setBundlePath(".");
    fs::remove_all(root);
}

}  // namespace
