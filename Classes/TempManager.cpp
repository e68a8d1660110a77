#include "TempManager.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "FileCopy.h"
#include "platform/CCFileUtils.h"

namespace {

const char kGameDb[] = "game_enc.db";
const char kConfigDb[] = "config_enc.db";
const char kReplacementFolder[] = "tmpdir/";

std::string writablePath() {
    return cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath();
}

// Opens the working copy of name; the wrapper applies the database key.
std::unique_ptr<CppSQLite3DB> openWorkingCopy(const char* name) {
    removeLeftoverCopies(writablePath() + name);
    TempManager::copyToWritablePath(name);
    auto db = std::make_unique<CppSQLite3DB>();
    db->open((writablePath() + name).c_str());
    return db;
}

void appendJsonString(std::string& out, const char* text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    const char* run = text ? text : "";
    for (const char* p = run;; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(run, static_cast<size_t>(p - run));
        if (c == 0) {
            break;
        }
        out += '\\';
        switch (c) {
            case '"':
            case '\\':
                out += static_cast<char>(c);
                break;
            case '\b':
                out += 'b';
                break;
            case '\f':
                out += 'f';
                break;
            case '\n':
                out += 'n';
                break;
            case '\r':
                out += 'r';
                break;
            case '\t':
                out += 't';
                break;
            default:
                out += "u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xf];
        }
        run = p + 1;
    }
    out += '"';
}

}  // namespace

TempManager* TempManager::getInstance() {
    static TempManager* pInstance = nullptr;
    if (!pInstance) {
        pInstance = new TempManager();
    }
    return pInstance;
}

TempManager::TempManager() : gameDb(openWorkingCopy(kGameDb)), configDb(openWorkingCopy(kConfigDb)) {}

TempManager::~TempManager() = default;

std::string TempManager::query(const char* sql) {
    CppSQLite3Query q = gameDb->execQuery(sql);
    return queryResultText(q);
}

int TempManager::queryUpdate(const char* sql) {
    return gameDb->execDML(sql);
}

std::string TempManager::queryConfig(const char* sql) {
    CppSQLite3Query q = configDb->execQuery(sql);
    return queryResultText(q);
}

int TempManager::queryUpdateConfig(const char* sql) {
    return configDb->execDML(sql);
}

bool TempManager::copyToWritablePath(const char* name) {
    const std::string folder = writablePath();
    // A replacement that cannot be read counts as absent, like any file that cannot be opened.
    const FileBytes replacement = readWholeFile(folder + kReplacementFolder + name);
    CopyResult copy;
    if (replacement.data) {
        copy = writeFileReplacing(folder + name, replacement.data.get(), replacement.size);
    } else if (isFileExist(name)) {
        return false;
    } else {
        copy = copyFile(name);
    }
    // Opening would create an empty working copy that later runs keep, or play an old journal back.
    if (copy.error != 0 && (!copy.targetUsable || !isFileExist(name))) {
        throw CppSQLite3Exception(CPPSQLITE_ERROR,
                                  ("cannot copy " + std::string(name) + ": " + strerror(copy.error)).c_str());
    }
    return copy.error == 0;
}

bool isFileExist(const char* name) {
    return name && canOpenForReading(writablePath() + name);
}

CopyResult copyFile(const char* name) {
    return copyWholeFile(cocos2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(name),
                         writablePath() + name);
}

std::string queryResultText(CppSQLite3Query& q) {
    std::string text = "[";
    if (!q.eof()) {
        // Names cannot change between rows; each key is escaped once.
        std::vector<std::string> keys(static_cast<size_t>(q.numFields()));
        for (size_t i = 0; i < keys.size(); ++i) {
            appendJsonString(keys[i], q.fieldName(static_cast<int>(i)));
            keys[i] += ':';
        }
        while (!q.eof()) {
            text += '{';
            for (size_t i = 0; i < keys.size(); ++i) {
                const int column = static_cast<int>(i);
                if (i > 0) {
                    text += ',';
                }
                text += keys[i];
                // The type is read before the text: reading the text may convert the value.
                const int type = q.fieldDataType(column);
                const char* value = q.fieldValue(column);
                if (type == SQLITE_NULL) {
                    text += "null";
                } else if (type == SQLITE_INTEGER && value) {
                    text += value;
                } else {
                    appendJsonString(text, value);
                }
            }
            text += '}';
            q.nextRow();
            if (!q.eof()) {
                text += ',';
            }
        }
    }
    text += ']';
    return text;
}

bool canOpenForReading(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    fclose(file);
    return true;
}
