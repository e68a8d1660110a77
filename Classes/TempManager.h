#ifndef ZELVO_TEMPMANAGER_H
#define ZELVO_TEMPMANAGER_H

#include <memory>
#include <string>

#include "CppSQLite3.h"
#include "FileCopy.h"

// The store of the two databases that ship with the application, "game_enc.db" and "config_enc.db".
// Working copies live in the writable folder; a copy that a package put in "tmpdir/" replaces the
// working copy each time the store is built. Every SQL failure leaves as CppSQLite3Exception.
// Main thread only.
class TempManager {
public:
    // The process's one store, built on the first call; when building throws, nothing is kept and the
    // next call builds again.
    static TempManager* getInstance();

    // Brings both working copies into place and opens them, the game database first. The game reaches
    // the store through getInstance; a store of its own stands for one run of the application.
    TempManager();
    virtual ~TempManager();

    // Query result text of the first statement of sql on the game database.
    virtual std::string query(const char* sql);
    // Every statement of sql on the game database; SQLite's count of changed rows.
    virtual int queryUpdate(const char* sql);
    virtual std::string queryConfig(const char* sql);
    virtual int queryUpdateConfig(const char* sql);

    // The replacement copy in "tmpdir/" when it can be read, else the working copy when there is one,
    // else the resource. True when the working copy was written. Throws "cannot copy <name>: <reason>"
    // when a copy fails and no working copy may be opened: there is none, or its journals are gone.
    static bool copyToWritablePath(const char* name);

private:
    TempManager(const TempManager&) = delete;
    TempManager& operator=(const TempManager&) = delete;

    std::unique_ptr<CppSQLite3DB> gameDb;
    std::unique_ptr<CppSQLite3DB> configDb;
};

// True when writable folder + name can be opened for reading; false for a null name.
bool isFileExist(const char* name);

// Copies the resource that name resolves to through the search paths to writable folder + name. A
// resource that cannot be read gives an empty working copy.
CopyResult copyFile(const char* name);

// What follows is shared with the per-user store.

// The rows that the query yields from where it stands, as a JSON array of one object per row with one
// member per column in column order: INTEGER values unquoted, NULL as null, every other value as a
// string, decided value by value. No white space; "[]" for no row.
std::string queryResultText(CppSQLite3Query& q);

// True when the path can be opened for reading.
bool canOpenForReading(const std::string& path);

#endif
