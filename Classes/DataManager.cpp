#include "DataManager.h"

#include <cctype>
#include <cstdio>

#include "FileCopy.h"
#include "TempManager.h"
#include "ZNativeUtils.h"
#include "md5.h"
#include "platform/CCFileUtils.h"

namespace {

// The per-user key is the uppercase MD5 of first + second + first. Seeds and existing per-user files are
// encrypted with it: changing either text makes every one of them unreadable.
const char kKeyFirst[] = "zL4v9Qe";
const char kKeySecond[] = "R2xT8mW";

std::string upperCase(std::string text) {
    for (char& ch : text) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return text;
}

std::string userFileName(int a, int b, int c) {
    return upperCase(
        md5("HERO_DATA_" + std::to_string(a) + "_" + std::to_string(b) + "_" + std::to_string(c)));
}

}  // namespace

DataManager* DataManager::getInstance() {
    static DataManager* pInstance = nullptr;
    if (!pInstance) {
        pInstance = new DataManager();
    }
    return pInstance;
}

DataManager::DataManager() : inited(false), a(0), b(0), c(0) {}

DataManager::~DataManager() = default;

void DataManager::init(int a, int b, int c) {
    this->a = a;
    this->b = b;
    this->c = c;
    const std::string name = userFileName(a, b, c);
    removeLeftoverCopies(ZNativeUtils::getDocumentPath() + name);
    if (!isFileExist(name.c_str())) {
        copyFile(name.c_str());
    }
    db = std::make_unique<CppSQLite3DB>();
    if (isFileExist(name.c_str())) {
        db->open((ZNativeUtils::getDocumentPath() + name).c_str());
    } else {
        fputs("Copy Data File Failed", stdout);
    }
    // Before any page is read, so the per-user key replaces the one the wrapper set; on an unopened
    // handle this throws "Database not open".
    db->execDML(("PRAGMA key = '" + userKey() + "';").c_str());
    inited = true;
}

std::string DataManager::query(const char* sql) {
    if (!inited) {
        fputs("Data Not Inited", stdout);
        return "[]";
    }
    CppSQLite3Query q = db->execQuery(sql);
    return queryResultText(q);
}

int DataManager::queryUpdate(const char* sql) {
    if (!inited) {
        fputs("Data Not Inited", stdout);
        return 0;
    }
    return db->execDML(sql);
}

bool DataManager::isFileExist(const char* name) const {
    return name && canOpenForReading(ZNativeUtils::getDocumentPath() + name);
}

void DataManager::copyFile(const char* name) const {
    const std::string seed = "data_" + std::to_string(b) + "_" + std::to_string(c) + ".zelvo";
    const std::string path = cocos2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(seed.c_str());
    printf("Copy DB File:%s", path.c_str());
    copyWholeFile(path, ZNativeUtils::getDocumentPath() + name);
}

std::string DataManager::userKey() {
    return upperCase(md5(std::string(kKeyFirst) + kKeySecond + kKeyFirst));
}
