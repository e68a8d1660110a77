#include "CppSQLite3.h"

#include "platform/CCRunLoop.h"

namespace {

// Every database of the game is encrypted with this passphrase; the files use SQLCipher's defaults.
const char kDatabaseKey[] = "Hq4TzR8mLw2NcV6xPb9KsD3fGj7YtA5eUo1WnM0rQi8ZkC4vXp2BgS6hJd9E";
const int kDatabaseKeyLength = sizeof(kDatabaseKey) - 1;

const int kDefaultBusyTimeoutMs = 60000;

// How many virtual machine steps a statement takes between two looks at the stop.
const int kStopCheckSteps = 1000;

// A statement that holds the main thread gives up, as SQLITE_INTERRUPT, once a stop is due.
int giveUpForStop(void*) {
    return cocos2d::CCRunLoop::sharedRunLoop()->isStopDue() ? 1 : 0;
}

// Releases a statement whose step failed. The legacy prepare makes the step report a generic error; the
// finalize gives the specific one, so that is what is thrown.
[[noreturn]] void throwStepFailure(sqlite3* db, sqlite3_stmt* vm) {
    int rc = sqlite3_finalize(vm);
    throw CppSQLite3Exception(rc, sqlite3_errmsg(db));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// CppSQLite3Exception

CppSQLite3Exception::CppSQLite3Exception(int errorCode, const char* detail, bool deleteDetail)
    : mnErrCode(errorCode) {
    // The detail is an argument, never the format: SQLite's texts may hold '%'.
    mpszErrMess =
        sqlite3_mprintf("%s[%d]: %s", errorCodeAsString(errorCode), errorCode, detail ? detail : "");
    if (deleteDetail) {
        sqlite3_free(const_cast<char*>(detail));
    }
}

CppSQLite3Exception::CppSQLite3Exception(const CppSQLite3Exception& other)
    : mnErrCode(other.mnErrCode),
      mpszErrMess(other.mpszErrMess ? sqlite3_mprintf("%s", other.mpszErrMess) : nullptr) {}

CppSQLite3Exception::~CppSQLite3Exception() {
    if (mpszErrMess) {
        sqlite3_free(mpszErrMess);
    }
}

const char* CppSQLite3Exception::errorCodeAsString(int errorCode) {
    static const struct {
        int code;
        const char* name;
    } kNames[] = {
        {SQLITE_OK, "SQLITE_OK"},
        {SQLITE_ERROR, "SQLITE_ERROR"},
        {SQLITE_INTERNAL, "SQLITE_INTERNAL"},
        {SQLITE_PERM, "SQLITE_PERM"},
        {SQLITE_ABORT, "SQLITE_ABORT"},
        {SQLITE_BUSY, "SQLITE_BUSY"},
        {SQLITE_LOCKED, "SQLITE_LOCKED"},
        {SQLITE_NOMEM, "SQLITE_NOMEM"},
        {SQLITE_READONLY, "SQLITE_READONLY"},
        {SQLITE_INTERRUPT, "SQLITE_INTERRUPT"},
        {SQLITE_IOERR, "SQLITE_IOERR"},
        {SQLITE_CORRUPT, "SQLITE_CORRUPT"},
        {SQLITE_NOTFOUND, "SQLITE_NOTFOUND"},
        {SQLITE_FULL, "SQLITE_FULL"},
        {SQLITE_CANTOPEN, "SQLITE_CANTOPEN"},
        {SQLITE_PROTOCOL, "SQLITE_PROTOCOL"},
        {SQLITE_EMPTY, "SQLITE_EMPTY"},
        {SQLITE_SCHEMA, "SQLITE_SCHEMA"},
        {SQLITE_TOOBIG, "SQLITE_TOOBIG"},
        {SQLITE_CONSTRAINT, "SQLITE_CONSTRAINT"},
        {SQLITE_MISMATCH, "SQLITE_MISMATCH"},
        {SQLITE_MISUSE, "SQLITE_MISUSE"},
        {SQLITE_NOLFS, "SQLITE_NOLFS"},
        {SQLITE_AUTH, "SQLITE_AUTH"},
        {SQLITE_FORMAT, "SQLITE_FORMAT"},
        {SQLITE_RANGE, "SQLITE_RANGE"},
        {SQLITE_ROW, "SQLITE_ROW"},
        {SQLITE_DONE, "SQLITE_DONE"},
        {CPPSQLITE_ERROR, "CPPSQLITE_ERROR"},
    };
    for (const auto& entry : kNames) {
        if (entry.code == errorCode) {
            return entry.name;
        }
    }
    return "UNKNOWN_ERROR";
}

// ---------------------------------------------------------------------------------------------------------
// CppSQLite3Query

CppSQLite3Query::CppSQLite3Query() : mpDB(nullptr), mpVM(nullptr), mbEof(true), mnCols(0), mbOwnVM(false) {}

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* vm, bool eof, bool ownVM)
    : mpDB(db), mpVM(vm), mbEof(eof), mnCols(sqlite3_column_count(vm)), mbOwnVM(ownVM) {}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : mpDB(other.mpDB), mpVM(other.mpVM), mbEof(other.mbEof), mnCols(other.mnCols), mbOwnVM(other.mbOwnVM) {
    other.mpVM = nullptr;
    other.mbOwnVM = false;
}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) {
    if (this != &other) {
        finalize();
        mpDB = other.mpDB;
        mpVM = other.mpVM;
        mbEof = other.mbEof;
        mnCols = other.mnCols;
        mbOwnVM = other.mbOwnVM;
        other.mpVM = nullptr;
        other.mbOwnVM = false;
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query() {
    try {
        finalize();
    } catch (...) {
        // A destructor must not throw; the statement is released either way.
    }
}

int CppSQLite3Query::numFields() {
    checkVM();
    return mnCols;
}

const char* CppSQLite3Query::fieldName(int col) {
    checkField(col);
    return sqlite3_column_name(mpVM, col);
}

const char* CppSQLite3Query::fieldValue(int col) {
    checkField(col);
    return reinterpret_cast<const char*>(sqlite3_column_text(mpVM, col));
}

int CppSQLite3Query::fieldDataType(int col) {
    checkField(col);
    return sqlite3_column_type(mpVM, col);
}

bool CppSQLite3Query::eof() {
    checkVM();
    return mbEof;
}

void CppSQLite3Query::nextRow() {
    checkVM();
    // Stepping a finished statement would reset and run it again (repeating an INSERT, say).
    if (mbEof) {
        return;
    }
    int rc = sqlite3_step(mpVM);
    if (rc == SQLITE_ROW) {
        return;
    }
    if (rc == SQLITE_DONE) {
        mbEof = true;
        return;
    }
    sqlite3_stmt* vm = mpVM;
    mpVM = nullptr;
    throwStepFailure(mpDB, vm);
}

void CppSQLite3Query::finalize() {
    if (!mpVM || !mbOwnVM) {
        return;
    }
    int rc = sqlite3_finalize(mpVM);
    mpVM = nullptr;
    if (rc != SQLITE_OK) {
        throw CppSQLite3Exception(rc, sqlite3_errmsg(mpDB));
    }
}

void CppSQLite3Query::checkVM() {
    if (!mpVM) {
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Null Virtual Machine pointer");
    }
}

void CppSQLite3Query::checkField(int col) {
    checkVM();
    if (col < 0 || col > mnCols - 1) {
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Invalid field index requested");
    }
}

// ---------------------------------------------------------------------------------------------------------
// CppSQLite3DB

CppSQLite3DB::CppSQLite3DB() : mpDB(nullptr), mnBusyTimeoutMs(kDefaultBusyTimeoutMs) {}

CppSQLite3DB::~CppSQLite3DB() {
    if (mpDB) {
        sqlite3_close(mpDB);
        mpDB = nullptr;
    }
}

void CppSQLite3DB::open(const char* file) {
    // A second open must not leak the connection of the first.
    if (mpDB) {
        sqlite3_close(mpDB);
        mpDB = nullptr;
    }
    // SQLite hands back a connection even when the open fails; it is kept so that later calls report
    // SQLite's own error, and the destructor closes it.
    int rc = sqlite3_open(file, &mpDB);
    if (rc != SQLITE_OK) {
        // No key for a failed connection: it names no database, and SQLCipher crashes looking one up.
        throw CppSQLite3Exception(rc, sqlite3_errmsg(mpDB));
    }
    // The key is not checked here: SQLCipher checks it when the first page is read.
    sqlite3_key(mpDB, kDatabaseKey, kDatabaseKeyLength);
    sqlite3_busy_timeout(mpDB, mnBusyTimeoutMs);
    sqlite3_progress_handler(mpDB, kStopCheckSteps, giveUpForStop, nullptr);
}

sqlite3_stmt* CppSQLite3DB::compile(const char* sql) {
    checkDB();
    const char* tail = nullptr;
    sqlite3_stmt* vm = nullptr;
    // Only the first statement of the text is compiled; the tail is ignored.
    int rc = sqlite3_prepare(mpDB, sql, -1, &vm, &tail);
    if (rc != SQLITE_OK) {
        throw CppSQLite3Exception(rc, "");
    }
    return vm;
}

int CppSQLite3DB::execDML(const char* sql) {
    checkDB();
    const bool outsideTransaction = sqlite3_get_autocommit(mpDB) != 0;
    char* error = nullptr;
    int rc = sqlite3_exec(mpDB, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        CppSQLite3Exception failure(rc, error, true);
        // A transaction that the failed text opened itself would take in every later write, and closing
        // the connection would roll all of them back. The caller hears of the text's own error.
        if (outsideTransaction && sqlite3_get_autocommit(mpDB) == 0) {
            sqlite3_exec(mpDB, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw failure;
    }
    return sqlite3_changes(mpDB);
}

CppSQLite3Query CppSQLite3DB::execQuery(const char* sql) {
    checkDB();
    sqlite3_stmt* vm = compile(sql);
    int rc = sqlite3_step(vm);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        return CppSQLite3Query(mpDB, vm, rc == SQLITE_DONE);
    }
    throwStepFailure(mpDB, vm);
}

void CppSQLite3DB::checkDB() {
    if (!mpDB) {
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Database not open");
    }
}
