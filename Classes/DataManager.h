#ifndef ZELVO_DATAMANAGER_H
#define ZELVO_DATAMANAGER_H

#include <memory>
#include <string>

#include "CppSQLite3.h"

// The store of the per-user database: one file in the Documents folder for each (a, b, c) the scripts
// select, seeded from the resource "data_<b>_<c>.zelvo" while the file is missing, encrypted with the
// per-user key. Every SQL failure leaves as CppSQLite3Exception. Main thread only.
class DataManager {
public:
    // The process's one store, made on the first call, not initialised.
    static DataManager* getInstance();

    DataManager();
    virtual ~DataManager();

    // Selects the database of (a, b, c), seeding it when missing, and opens it with the per-user key. A
    // temporary seed copy of that database that a killed run left behind is removed first.
    // Throws "Database not open" when the file could not be made; a store that was initialised before
    // stays initialised with that unopened handle until an init succeeds.
    void init(int a, int b, int c);

    // Not initialised: prints "Data Not Inited" and gives "[]". Else the query result text of the first
    // statement of sql.
    virtual std::string query(const char* sql);
    // Not initialised: prints "Data Not Inited" and gives 0. Else every statement of sql; SQLite's count
    // of changed rows.
    virtual int queryUpdate(const char* sql);

    // True when Documents folder + name can be opened for reading; false for a null name.
    bool isFileExist(const char* name) const;
    // Seeds Documents folder + name from the seed resource of b and c; a seed that cannot be read gives
    // an empty file.
    void copyFile(const char* name) const;

    // The key of every per-user database and seed: 32 uppercase hexadecimal characters.
    static std::string userKey();

private:
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    bool inited;
    int a;
    int b;
    int c;
    std::unique_ptr<CppSQLite3DB> db;
};

#endif
