#pragma once
// Where a recording is kept while it is made, and what becomes of one that
// an earlier run left unfinished.
#include <functional>
#include <memory>
#include <string>

#include "app/globals.h"

namespace recording {

// A new recording file in the storage directory or, when that cannot be
// written, in the user's temporary folder. Null when neither works.
std::unique_ptr<platform::RandomAccessFile> CreateRecordingFile(app::Globals& g);

// Puts a file into the storage directory under the lowest free number
// ("tovrik" + N + ".GIF"). `write` writes the file at a path without
// replacing one there. Returns the path written, or "" with the reason in
// `error`.
using PlaceAt = std::function<platform::FileError(const std::string& path)>;
std::string WriteUnderNextNumber(app::Globals& g, const PlaceAt& write, platform::FileError& error);

// Why a folder could not take a file, in words for a message.
std::string ReasonText(platform::FileError error);

// Finishes the recordings that an earlier run was making when it ended
// (a crash, a power cut) as GIFs in the storage directory, and says so
// once. Files that another running copy is writing are left alone.
void RecoverRecordings(app::Globals& g);

}  // namespace recording
