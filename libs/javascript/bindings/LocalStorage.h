#ifndef LOCAL_STORAGE_H
#define LOCAL_STORAGE_H

#include <string>

// The store behind the scripts' localStorage: the table "data" of "jsb.sqlite" in the writable folder,
// through SQLCipher without a key. It opens on first use and stays open for the process, so it outlives
// every reset of the script engine. Each call returns false with the database's text in `error` when
// the file cannot be opened or the statement fails. Main thread only.

bool localStorageGetItem(const std::string& key, std::string* value, bool* found, std::string* error);
bool localStorageSetItem(const std::string& key, const std::string& value, std::string* error);
bool localStorageRemoveItem(const std::string& key, std::string* error);
bool localStorageClear(std::string* error);

// Closes the file; the next call opens it again from the writable folder as it is then.
void localStorageFree();

#endif
