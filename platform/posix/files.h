#pragma once
// Files on POSIX systems (paths with '/'), for the native tools and tests:
// unique scratch files held with a lock, and files put in place in one step.
#include <memory>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace platform::posix {

// A new file `dir`/`prefix`<unique part>`suffix`, created exclusively (never
// through an existing name or link) and locked while open. Null on failure,
// with the reason in `error` when given.
std::unique_ptr<RandomAccessFile> CreateUniqueFile(const std::string& dir, const std::string& prefix,
                                                   const std::string& suffix, FileError* error = nullptr);
// Opens an existing regular file for reading and writing, locked. Null when
// another process holds its lock, or when it cannot be opened.
std::unique_ptr<RandomAccessFile> OpenHeldFile(const std::string& path);
// Writes all of `bytes` into a new unique file beside `path`, then moves it
// to `path`: replacing what is there (Existing::Replace), or failing with
// FileError::Exists if anything is (Existing::Keep). Refuses a target that
// is not a regular file (a folder, link or device). On failure `path` is as
// it was and no temporary file is left.
FileError WriteFileAtomically(const std::string& path, ByteSource& bytes, Existing existing);
// Names (not paths) of the regular files in `dir` that start with `prefix`
// and end with `suffix`.
std::vector<std::string> FindFiles(const std::string& dir, const std::string& prefix, const std::string& suffix);

}  // namespace platform::posix
