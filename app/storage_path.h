#pragma once
// The storage directory that a stored setting names.
#include <string>

namespace app {

// An empty value means `gif_dir`. A full path ("X:\...", "\\server\...")
// stands as it is; a relative one is taken from `run_dir`, never from the
// current directory, which depends on how the program was started. A path
// rooted without a drive ("\x") is taken on run_dir's drive or share, and
// one with a drive but no root ("X:x") from that drive's root.
std::string ResolveStorageDir(const std::string& stored, const std::string& run_dir, const std::string& gif_dir);

}  // namespace app
