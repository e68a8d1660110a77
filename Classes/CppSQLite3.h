#ifndef ZELVO_CPPSQLITE3_H
#define ZELVO_CPPSQLITE3_H

#include <sqlcipher/sqlite3.h>

// Code of the wrapper's own errors.
#define CPPSQLITE_ERROR 1000

// The one way the wrapper reports a failure. The message reads "<code name>[<code>]: <detail>".
class CppSQLite3Exception {
public:
    // The detail is copied into the message; deleteDetail frees it with sqlite3_free afterwards.
    CppSQLite3Exception(int errorCode, const char* detail, bool deleteDetail = false);
    CppSQLite3Exception(const CppSQLite3Exception& other);
    virtual ~CppSQLite3Exception();

    int errorCode() const { return mnErrCode; }
    const char* errorMessage() const { return mpszErrMess; }

    static const char* errorCodeAsString(int errorCode);

private:
    CppSQLite3Exception& operator=(const CppSQLite3Exception&) = delete;

    int mnErrCode;
    char* mpszErrMess;
};

// A forward-only cursor over the rows of one query; owns its compiled statement.
class CppSQLite3Query {
public:
    CppSQLite3Query();
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* vm, bool eof, bool ownVM = true);
    // Moving hands the statement over: only the target finalises it. Assignment first finalises the
    // statement the target held.
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other);
    virtual ~CppSQLite3Query();

    int numFields();
    const char* fieldName(int col);
    const char* fieldValue(int col);
    int fieldDataType(int col);
    bool eof();
    // Does nothing once the rows are exhausted; a failed step finalises the query.
    void nextRow();
    void finalize();

private:
    void checkVM();
    void checkField(int col);

    sqlite3* mpDB;
    sqlite3_stmt* mpVM;
    bool mbEof;
    int mnCols;
    bool mbOwnVM;
};

// One database connection, opened with the database key.
class CppSQLite3DB {
public:
    CppSQLite3DB();
    virtual ~CppSQLite3DB();

    // Opening again closes the earlier connection first.
    void open(const char* file);
    sqlite3_stmt* compile(const char* sql);
    // Runs every statement of sql; SQLite's count of changed rows. A failing text rolls back the
    // transaction it opened itself; one that was open before the call stays open.
    int execDML(const char* sql);
    CppSQLite3Query execQuery(const char* sql);

private:
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;

    void checkDB();

    sqlite3* mpDB;
    int mnBusyTimeoutMs;
};

#endif
