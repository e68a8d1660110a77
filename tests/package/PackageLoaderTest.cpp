#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AssetsTestSupport.h"
#include "PackageTestSupport.h"
#include "RawAnswerServer.h"

namespace fs = std::filesystem;
using assets_test::makeZip;
using assets_test::ZipEntry;

namespace package_test {
namespace {

enum Start { kZipMarker, kDotMarker };

struct DownloadCase {
    const char* what;
    Start start;
    std::string target;  // path and query on the server
    int kind;
    std::string path;  // where the server answers with `body`; unset paths give 404 with HTML
    std::string body;
    std::string callback;
    std::vector<std::string> tree;  // "tmpdir" afterwards: the saved package always gone
    std::string folderBefore = "";  // made in "tmpdir" first
};

const std::string kZip = makeZip({{"x/y.txt", "y"}});
const std::vector<std::string> kZipTree = {"x/", "x/y.txt"};

std::string textOf(size_t length) {
    return std::string(length, 'a');
}

const DownloadCase kDownloads[] = {
    {"zip, kind 2", kZipMarker, "/p/a.zip", 2, "/p/a.zip", kZip, "zip:a.zip", kZipTree},
    {"no .zip in the name: saved with it", kDotMarker, "/p/res", 3, "/p/res", kZip, "reset:res", kZipTree},
    {"query kept in the name", kZipMarker, "/p/a.zip?v=3", 0, "/p/a.zip", kZip, "reset:a.zip?v=3", kZipTree},
    {"URL ending in /", kDotMarker, "/p/", 0, "/p/", kZip, "reset:", kZipTree},
    {"empty archive", kZipMarker, "/p/e.zip", 2, "/p/e.zip", makeZip({}), "zip:e.zip", {}},
    {"404 page for a zip", kZipMarker, "/p/missing.zip", 2, "", "", "error:missing.zip", {}},
    {"zip-slip refused, nothing of the package stays",
     kZipMarker,
     "/p/s.zip",
     2,
     "/p/s.zip",
     makeZip({{"ok.txt", "1"}, {"../evil.txt", "x"}}),
     "error:s.zip",
     {}},
    // A folder in the place of the save name fails the download and stays: that shows the save name.
    {"saved as res.zip", kDotMarker, "/p/res", 3, "/p/res", kZip, "error:res", {"res.zip/"}, "res.zip"},
    {"saved as a.zip?v=3",
     kZipMarker,
     "/p/a.zip?v=3",
     0,
     "/p/a.zip",
     kZip,
     "error:a.zip?v=3",
     {"a.zip?v=3/"},
     "a.zip?v=3"},
    {"saved as .zip", kDotMarker, "/p/", 0, "/p/", kZip, "error:", {".zip/"}, ".zip"},
    {"text",
     kDotMarker,
     "/p/t.json.gz",
     1,
     "/p/t.json.gz",
     gzipText("{\"a\":\"é\"}"),
     "got:t.json.gz:{\"a\":\"é\"}",
     {}},
    {"text cut at a NUL",
     kDotMarker,
     "/p/n.gz",
     1,
     "/p/n.gz",
     gzipText(std::string("ab\0cd", 5)),
     "got:n.gz:ab",
     {}},
    {"text starting with a NUL",
     kDotMarker,
     "/p/z.gz",
     1,
     "/p/z.gz",
     gzipText(std::string("\0cd", 3)),
     "got:z.gz:null",
     {}},
    {"text not gzip", kDotMarker, "/p/b.gz", 1, "/p/b.gz", "plain", "error:b.gz", {}},
    {"text body empty", kDotMarker, "/p/0.gz", 1, "/p/0.gz", "", "error:0.gz", {}},
    {"text inflating to nothing", kDotMarker, "/p/nil.gz", 1, "/p/nil.gz", gzipText(""), "error:nil.gz", {}},
    // 30 × the body's size is the first text length that does not fit the inflater's buffer.
    {"text of 30 × the body",
     kDotMarker,
     "/p/30.gz",
     1,
     "/p/30.gz",
     gzipText(textOf(30 * 60), 60),
     "error:30.gz",
     {}},
    {"text one byte shorter",
     kDotMarker,
     "/p/29.gz",
     1,
     "/p/29.gz",
     gzipText(textOf(30 * 60 - 1), 60),
     "got:29.gz:" + textOf(30 * 60 - 1),
     {}},
    {"text kind for a 404 page", kDotMarker, "/p/404.gz", 1, "", "", "error:404.gz", {}},
};

TEST_F(PackageTest, EachKindEndsInItsCallbackWithTheFileName) {
    for (const DownloadCase& c : kDownloads) {
        SCOPED_TRACE(c.what);
        if (!c.path.empty())
            server_.serve(c.path, c.body);
        if (!c.folderBefore.empty())
            fs::create_directory(tmpdir_ + c.folderBefore);
        const std::string url = server_.url(c.target);
        ASSERT_TRUE(c.start == kZipMarker ? loader_->addToDownLoad(url.c_str(), c.kind)
                                          : loader_->addToDownLoadWithSuffix(url.c_str(), c.kind));
        EXPECT_EQ(logAfter(1), c.callback);
        EXPECT_EQ(tmpdirTree(), c.tree);
        clearLog();
        for (const auto& e : fs::directory_iterator(tmpdir_))
            fs::remove_all(e.path());
    }
    EXPECT_FALSE(fs::exists(tmpdir_ + "../evil.txt"));
}

// An answer whose length is untrue, or a body over the package bound, fails the download well within
// the 10-second transfer limit: the held connections show that the bound ends the body, not the limit.
TEST_F(PackageTest, UntrueOrOverlongAnswersFailPromptly) {
    const std::string unannounced = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    const size_t kAny = ZPackageLoader::kMaxPackageBytes;
    const struct {
        std::string answer;
        bool hold;
        size_t limit;
        int kind;
        const char* callback;
    } cases[] = {
        {answerAnnouncing(10, "hello"), false, kAny, 2, "error:a.zip"},
        {answerAnnouncing(1ull << 40, "hello"), false, kAny, 2, "error:a.zip"},
        {answerAnnouncing(1ull << 62, "hello"), false, kAny, 2, "error:a.zip"},
        {answerAnnouncing(1ull << 62, "hello"), false, kAny, 1, "error:a.zip"},
        {answerAnnouncing(kZip.size(), ""), true, kZip.size() - 1, 2, "error:a.zip"},
        {unannounced + kZip, true, kZip.size() - 1, 2, "error:a.zip"},
        {unannounced + kZip, false, kZip.size(), 2, "zip:a.zip"},
    };
    struct LimitReset {
        ~LimitReset() { ZPackageLoader::getInstance()->setPackageLimit(ZPackageLoader::kMaxPackageBytes); }
    } limitReset;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.substr(0, 80));
        RawAnswerServer raw(c.answer, c.hold);
        loader_->setPackageLimit(c.limit);
        ASSERT_TRUE(loader_->addToDownLoad(raw.url("/p/a.zip").c_str(), c.kind));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (log().empty() && std::chrono::steady_clock::now() < end) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(log(), c.callback);
        clearLog();
        for (const auto& e : fs::directory_iterator(tmpdir_))
            fs::remove_all(e.path());
    }
}

TEST_F(PackageTest, AURLWithoutItsMarkerStartsNothing) {
    const struct {
        Start start;
        const char* url;
    } kRefused[] = {{kZipMarker, ""},
                    {kZipMarker, "http://127.0.0.1/p/a.gz"},
                    {kZipMarker, "http://h/a.ZIP"},
                    {kDotMarker, ""},
                    {kDotMarker, "http://host/p/res"}};
    for (const auto& r : kRefused) {
        EXPECT_FALSE(r.start == kZipMarker ? loader_->addToDownLoad(r.url, 2)
                                           : loader_->addToDownLoadWithSuffix(r.url, 2))
            << r.url;
    }
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(log(), "");
}

TEST_F(PackageTest, APackageMakesItsFoldersAndReplacesFilesLeavingTheUmask) {
    writeFile(tmpdir_ + "a/b/c.png", "old");
    fs::permissions(tmpdir_ + "a", fs::perms::owner_all);
    server_.serve("/p/a.zip", makeZip({{"a/b/c.png", "new"}, {"d/e/f.png", "f"}}));
    const mode_t mask = umask(022);
    ASSERT_TRUE(loader_->addToDownLoad(server_.url("/p/a.zip").c_str(), 2));
    EXPECT_EQ(logAfter(1), "zip:a.zip");
    EXPECT_EQ(umask(mask), 022u);
    EXPECT_EQ(readFile(tmpdir_ + "a/b/c.png"), "new");
    EXPECT_EQ(readFile(tmpdir_ + "d/e/f.png"), "f");
    // New folders are open to all as the package expects; existing ones keep their mode.
    EXPECT_EQ(fs::status(tmpdir_ + "d/e").permissions(), fs::perms::all);
    EXPECT_EQ(fs::status(tmpdir_ + "a").permissions(), fs::perms::owner_all);
}

// A package that fails part way takes back what it replaced and added.
TEST_F(PackageTest, AFailedPackageLeavesTheFolderAsItWas) {
    writeFile(tmpdir_ + "a/b/c.png", "old");
    server_.serve("/p/a.zip", makeZip({{"a/b/c.png", "new"}, {"d/e/f.png", "f"}, {"../evil.txt", "x"}}));
    ASSERT_TRUE(loader_->addToDownLoad(server_.url("/p/a.zip").c_str(), 2));
    EXPECT_EQ(logAfter(1), "error:a.zip");
    EXPECT_EQ(tmpdirTree(), (std::vector<std::string>{"a/", "a/b/", "a/b/c.png"}));
    EXPECT_EQ(readFile(tmpdir_ + "a/b/c.png"), "old");
}

// The failure leaves the URL's entry, so the completion still finds the kind given last.
TEST_F(PackageTest, AFailureLeavesThePendingKindForTheCompletionInFlight) {
    server_.serve("/p/a.zip", kZip);
    server_.failOnceThenHold("/p/a.zip");
    const std::string url = server_.url("/p/a.zip");
    ASSERT_TRUE(loader_->addToDownLoad(url.c_str(), 0));
    ASSERT_TRUE(loader_->addToDownLoad(url.c_str(), 2));
    EXPECT_EQ(logAfter(1), "error:a.zip");
    server_.release();
    EXPECT_EQ(logAfter(2), "error:a.zip|zip:a.zip");
}

// The first completion takes the entry with the kind given last; the second finds none: kind 0.
TEST_F(PackageTest, TwoCompletionsOfOneURLShareItsEntry) {
    server_.serve("/p/a.zip", kZip);
    const std::string url = server_.url("/p/a.zip");
    ASSERT_TRUE(loader_->addToDownLoad(url.c_str(), 1));
    ASSERT_TRUE(loader_->addToDownLoad(url.c_str(), 2));
    EXPECT_EQ(logAfter(2), "zip:a.zip|reset:a.zip");
    EXPECT_EQ(server_.requests().size(), 2u);
}

// A name in the callback texts stays one script string whatever it holds, and the script gets it as it
// was.
TEST_F(PackageTest, FileNamesReachTheScriptsEscaped) {
    server_.serve("/p/it's.zip", kZip);
    server_.serve("/p/x.zip", kZip);
    const struct {
        std::string target;
        const char* callback;
    } kNames[] = {
        {"/p/it's.zip", "reset:it's.zip"},
        {"/p/x.zip?');evil();('", "reset:x.zip?');evil();('"},
        {"/p/x.zip?a\\'+evil()+'", "reset:x.zip?a\\'+evil()+'"},
        // libcurl refuses a URL with a line end: the failure text carries it.
        {"/p/x.zip?\n');evil();('", "error:x.zip?\n');evil();('"},
    };
    for (const auto& n : kNames) {
        ASSERT_TRUE(loader_->addToDownLoad(server_.url(n.target).c_str(), 0));
        EXPECT_EQ(logAfter(1), n.callback);
        clearLog();
    }
}

TEST_F(PackageTest, CheckDownloadResAsksTheDownloadFolder) {
    writeFile(tmpdir_ + "cards/c12", "c");
    writeFile(tmpdir_ + ".zelvo-journal/files/cards/c11", "an unpacking's journal");
    writeFile(tmpdir_ + "a.pngzelvo", "scrambled");
    writeFile(bundle_ + "bundled.png", "b");
    const struct {
        const char* name;
        bool exists;
    } kNames[] = {{"", true},
                  {"cards", true},
                  {"cards/c12", true},
                  {"a.png", true},
                  {"a.pngzelvo", true},
                  {"b.png", false},
                  {"cards/c13", false},
                  {"bundled.png", false},
                  {".zelvo-journal", false},
                  {".zelvo-journal/files/cards/c11", false},
                  {"cards/../.zelvo-journal/files", false}};
    for (const auto& n : kNames)
        EXPECT_EQ(loader_->checkDownloadRes(n.name), n.exists) << n.name;
}

TEST_F(PackageTest, UnzipRawFileToStringReadsThroughTheSearchPathsTmpdirFirst) {
    writeFile(bundle_ + "plain.json", "{\"plain\":1}");
    writeFile(bundle_ + "both.gz", gzipText("bundle"));
    writeFile(tmpdir_ + "both.gz", gzipText("tmpdir"));
    writeFile(tmpdir_ + "nul.gz", gzipText(std::string("ab\0cd", 5)));
    writeFile(tmpdir_ + ".zelvo-journal/files/j.json", "{}");
    const struct {
        const char* name;
        std::string text;
    } kFiles[] = {{"plain.json", "{\"plain\":1}"},
                  {"both.gz", "tmpdir"},
                  {"nul.gz", "ab"},
                  {"none.gz", ""},
                  {".zelvo-journal/files/j.json", ""}};
    for (const auto& f : kFiles)
        EXPECT_EQ(loader_->unzipRawFileToString(f.name), f.text) << f.name;
}

}  // namespace
}  // namespace package_test
