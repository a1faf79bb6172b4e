#pragma once
// The settings file: one item, section "GIF", key "路径", the storage
// directory. Stored in code page 936; a path that code page cannot hold turns
// the file into UTF-16 with a byte-order mark, which Windows' own profile
// functions read as well, so no path is ever stored as a different one.
//
// A write goes to a new file beside it, renamed over it when complete: a
// failed write leaves the old file as it was.
#include <cstddef>
#include <optional>
#include <string>

#include "app/globals.h"

namespace app {

// Larger files are not read (nor rewritten): a settings file that size is
// not ours, and reading it whole could exhaust memory at start.
constexpr size_t kMaxSettingsFileBytes = 64 * 1024;

// The item as the file holds it; nullopt when the file, the section or the
// key is missing, or the file is unreadable or over kMaxSettingsFileBytes.
std::optional<std::string> ReadStorageDirItem(Globals& g);
// The directory the item names (see ResolveStorageDir; empty means
// `fallback`), or `fallback` when there is no item.
std::string ReadStorageDirSetting(Globals& g, const std::string& fallback);
// Stores the item, keeping the rest of the file. True only when the file
// then reads back as `value`. A file that would not (one the reader
// refuses, or a value it would read differently) is not written.
bool WriteStorageDirSetting(Globals& g, const std::string& value);

}  // namespace app
