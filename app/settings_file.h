#pragma once
// The settings file: one item, section "GIF", key "路径", the storage
// directory. Stored in code page 936; a path that code page cannot hold turns
// the file into UTF-16 with a byte-order mark, which Windows' own profile
// functions read as well, so no path is ever stored as a different one.
#include <string>

#include "app/globals.h"

namespace app {

// The stored storage directory, or `fallback` when the file, the section or
// the key is missing or unreadable.
std::string ReadStorageDirSetting(Globals& g, const std::string& fallback);
// Writes the item, keeping the rest of the file. False when it failed.
bool WriteStorageDirSetting(Globals& g, const std::string& value);

}  // namespace app
