#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "AssetsTestSupport.h"
#include "LinkRefusal.h"
#include "assets-manager/UnpackJournal.h"

namespace fs = std::filesystem;

namespace assets_test {
namespace {

using cocos2d::extension::undoUnpackJournal;
using cocos2d::extension::UnpackJournal;

// Only a name that is not there is recorded as added. One whose place cannot be looked at fails its record,
// so the change is never made unrecorded.
TEST_F(AssetsTest, AJournalRecordsOnlyNamesThatAreNotThere) {
    const std::string folder = storage_ + "/";
    const struct {
        const char* name;
        std::string entry;
        bool recorded;
    } cases[] = {
        {"a new name", "n", true},
        {"under a file", "a.txt/b", false},                 // ENOTDIR
        {"a part too long", std::string(300, 'x'), false},  // ENAMETOOLONG
        {"too long further in", std::string(300, 'x') + "/b", false},
    };
    for (const auto& c : cases) {
        for (const bool asFolder : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (asFolder ? " (folder)" : " (file)"));
            fs::remove_all(storage_);
            fs::create_directories(storage_);
            writeFile(folder + "a.txt", "old");
            {
                UnpackJournal journal(folder);
                ASSERT_TRUE(journal.open());
                EXPECT_EQ(asFolder ? journal.recordFolder(c.entry) : journal.recordFile(c.entry), c.recorded);
                if (c.recorded && asFolder)
                    fs::create_directory(folder + c.entry);
                else if (c.recorded)
                    writeFile(folder + c.entry, "new");
            }
            // What was recorded as added goes again.
            ASSERT_TRUE(undoUnpackJournal(folder));
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(storage_))
                names.push_back(e.path().filename().string());
            EXPECT_EQ(names, std::vector<std::string>{"a.txt"});
            EXPECT_EQ(readFile(folder + "a.txt"), "old");
        }
    }
}

// A name recorded again under another spelling of the same place (as a case-insensitive file system takes
// "A.txt" for "a.txt") keeps the first record, the content before any change, whether the journal keeps a
// second link or, where links are refused, a copy.
TEST_F(AssetsTest, TheFirstRecordOfAPlaceCounts) {
    const std::string folder = storage_ + "/";
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "links refused" : "links kept");
        std::optional<LinksRefused> refusal;
        if (refused)
            refusal.emplace();
        fs::remove_all(storage_);
        fs::create_directories(storage_ + "/d");
        writeFile(folder + "d/a.txt", "old");
        {
            UnpackJournal journal(folder);
            ASSERT_TRUE(journal.open());
            ASSERT_TRUE(journal.recordFile("d/a.txt"));
            fs::remove(folder + "d/a.txt");
            writeFile(folder + "d/a.txt", "new");
            EXPECT_TRUE(journal.recordFile("d/../d/a.txt"));
        }
        ASSERT_TRUE(undoUnpackJournal(folder));
        EXPECT_EQ(readFile(folder + "d/a.txt"), "old");
        EXPECT_FALSE(fs::exists(folder + ".zelvo-journal"));
    }
}

// A list, or a kept file's name, that names what no archive entry may (written through another spelling of
// the journal's name): those records are skipped, the rest is undone, and the journal goes, so later
// unpackings can run.
TEST_F(AssetsTest, AJournalRecordOutsideTheFolderIsSkipped) {
    const std::string folder = storage_ + "/";
    writeFile(documents_ + "victim.txt", "victim");
    writeFile(folder + "added.txt", "new");
    writeFile(folder + "kept.txt", "new");
    fs::create_directories(folder + ".zelvo-journal/files/.ZELVO-JOURNAL");
    const char list[] = "f../victim.txt\0f.zelvo-journal/changes\0fadded.txt";
    writeFile(folder + ".zelvo-journal/changes", std::string(list, sizeof list));
    writeFile(folder + ".zelvo-journal/files/kept.txt", "old");
    writeFile(folder + ".zelvo-journal/files/.ZELVO-JOURNAL/changes", "fkept.txt");
    EXPECT_TRUE(undoUnpackJournal(folder));
    EXPECT_EQ(readFile(documents_ + "victim.txt"), "victim");
    EXPECT_FALSE(fs::exists(folder + "added.txt"));
    EXPECT_EQ(readFile(folder + "kept.txt"), "old");
    EXPECT_FALSE(fs::exists(folder + ".ZELVO-JOURNAL"));
    EXPECT_FALSE(fs::exists(folder + ".zelvo-journal"));
}

}  // namespace
}  // namespace assets_test
