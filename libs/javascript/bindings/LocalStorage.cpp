#include "LocalStorage.h"

#include <initializer_list>

#include <sqlcipher/sqlite3.h>

#include "platform/CCFileUtils.h"

namespace {

sqlite3* s_db = nullptr;

bool fail(sqlite3* db, std::string* error) {
    *error = db ? sqlite3_errmsg(db) : "out of memory";
    return false;
}

bool open(std::string* error) {
    if (s_db) {
        return true;
    }
    const std::string path = cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath() + "jsb.sqlite";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY, value TEXT)", nullptr,
                     nullptr, nullptr) != SQLITE_OK) {
        *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    s_db = db;
    return true;
}

// Prepares `sql` and binds the texts to its parameters in order; `step` then runs it.
class Statement {
public:
    Statement(const char* sql, std::initializer_list<const std::string*> texts) {
        if (sqlite3_prepare_v2(s_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            return;
        }
        int index = 1;
        for (const std::string* text : texts) {
            sqlite3_bind_text(m_stmt, index++, text->data(), static_cast<int>(text->size()),
                              SQLITE_TRANSIENT);
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    std::string text(int column) const {
        const unsigned char* data = sqlite3_column_text(m_stmt, column);
        return data ? std::string(reinterpret_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column))
                    : std::string();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

bool run(const char* sql, std::initializer_list<const std::string*> texts, std::string* error) {
    if (!open(error)) {
        return false;
    }
    Statement statement(sql, texts);
    return statement.step() == SQLITE_DONE || fail(s_db, error);
}

}  // namespace

bool localStorageGetItem(const std::string& key, std::string* value, bool* found, std::string* error) {
    if (!open(error)) {
        return false;
    }
    Statement statement("SELECT value FROM data WHERE key = ?", {&key});
    const int rc = statement.step();
    if (rc == SQLITE_ROW) {
        *value = statement.text(0);
    } else if (rc != SQLITE_DONE) {
        return fail(s_db, error);
    }
    *found = rc == SQLITE_ROW;
    return true;
}

bool localStorageSetItem(const std::string& key, const std::string& value, std::string* error) {
    return run("INSERT OR REPLACE INTO data(key, value) VALUES (?, ?)", {&key, &value}, error);
}

bool localStorageRemoveItem(const std::string& key, std::string* error) {
    return run("DELETE FROM data WHERE key = ?", {&key}, error);
}

bool localStorageClear(std::string* error) {
    return run("DELETE FROM data", {}, error);
}

void localStorageFree() {
    sqlite3_close(s_db);
    s_db = nullptr;
}
