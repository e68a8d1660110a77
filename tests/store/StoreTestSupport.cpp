/*
 * Builds the on-disk fixtures that the store tests use. StoreFolders makes a new folder under the
 * system temporary folder with mkdtemp and creates only its bundle folder. It points the engine's
 * file utility at bundle and Documents, puts Documents/tmpdir/ in the search paths and tells the
 * platform about the same Documents folder; its destructor removes the whole tree. makeDatabase
 * writes through the wrapper and its keys, and rawColumn reads back with SQLite alone. writeFile,
 * fileBytes and folderListing deal in raw bytes and sorted names.
 */
#include "StoreTestSupport.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "CppSQLite3.h"
#include "DataManager.h"
#include "NSSearchPath.h"
#include "platform/linux/CCFileUtilsIOS.h"

StoreFolders::StoreFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "store_tests_XXXXXX").string();
    // mkdtemp fills in the six X's in place, so it needs the string's writable buffer.
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directories(bundle());
    // The shared utility is downcast to reach the setters for the bundle root and the Documents
    // path.
    auto* files = static_cast<cocos2d::CCFileUtilsIOS*>(cocos2d::CCFileUtils::sharedFileUtils());
    files->setBundleRoot(bundle());
    files->setDocumentsPath(documents());
    files->setSearchPaths({tmpdir()});
    // The host points the platform at the same Documents folder at launch.
    NSSetDocumentDirectory(root_ + "/Documents");
}

StoreFolders::~StoreFolders() {
    std::filesystem::remove_all(root_);
}

void makeDatabase(const std::string& path, const std::string& sql, bool perUser) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CppSQLite3DB db;
    db.open(path.c_str());
    if (perUser) {
        // The key must be set before any other statement so that a new file is created encrypted.
        // It is quoted straight into the SQL text.
        db.execDML(("PRAGMA key = '" + DataManager::userKey() + "';").c_str());
    }
    db.execDML(sql.c_str());
}

std::vector<std::string> rawColumn(const std::string& path, const std::string& key, const char* sql) {
    std::vector<std::string> column;
    sqlite3* db = nullptr;
    // The key is applied only when the open succeeded. sqlite3_close still runs below, because
    // SQLite can hand back a handle even after a failed open.
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_key(db, key.data(), static_cast<int>(key.size())) == SQLITE_OK;
    auto keep = [](void* out, int, char** values, char**) {
        // Only the first column is kept, and an SQL NULL becomes "<null>".
        static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "<null>");
        return 0;
    };
    ok = ok && sqlite3_exec(db, sql, keep, &column, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    // Any failure drops the rows already gathered.
    return ok ? column : std::vector<std::string>{"<failed>"};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream truncates the file and is flushed and closed at the end of this
    // statement.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> folderListing(const std::string& path) {
    std::vector<std::string> names;
    // directory_iterator throws when the folder is missing. The names are sorted afterwards so
    // comparisons do not depend on directory order.
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
