#ifndef STORE_TEST_SUPPORT_H
#define STORE_TEST_SUPPORT_H

#include <string>
#include <vector>

// A bundle and a Documents folder of their own under a new temporary folder, set on the engine's file
// utility and the platform, with the Documents folder's "tmpdir/" first in the search paths, as the
// update screen leaves them. The folder goes when the object does.
class StoreFolders {
public:
    StoreFolders();
    ~StoreFolders();

    std::string bundle(const std::string& name = "") const { return root_ + "/bundle/" + name; }
    std::string documents(const std::string& name = "") const { return root_ + "/Documents/" + name; }
    std::string tmpdir(const std::string& name = "") const { return documents("tmpdir/" + name); }

private:
    std::string root_;
};

// Makes (or extends) a database at path with the wrapper, so encrypted with the database key, or with
// the per-user key when perUser is set, and runs sql on it.
void makeDatabase(const std::string& path, const std::string& sql, bool perUser = false);

// The first column of every row that sql yields on the file opened with SQLite alone and the key;
// {"<failed>"} when SQLite refuses the file or the statement.
std::vector<std::string> rawColumn(const std::string& path, const std::string& key, const char* sql);

// Writes the bytes to path, making its folder when missing.
void writeFile(const std::string& path, const std::string& bytes);

// Every byte of the file; "<missing>" when it cannot be read.
std::string fileBytes(const std::string& path);

// The names in the folder, sorted.
std::vector<std::string> folderListing(const std::string& path);

#endif
