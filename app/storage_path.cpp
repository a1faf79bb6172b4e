/*
 * Turns a stored storage-directory setting into a full path by testing only its first characters;
 * the file system is never consulted.
 */
#include "app/storage_path.h"

namespace app {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool HasDrive(const std::string& p) { return p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == ':'; }

// "X:" of a drive path, "\\server\share" of a UNC path, else "".
std::string RootOf(const std::string& path) {
    if (HasDrive(path)) return path.substr(0, 2);
    if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return std::string();
    size_t separators = 0;
    for (size_t i = 2; i < path.size(); ++i)
        if (IsSeparator(path[i]) && ++separators == 2) return path.substr(0, i);
    return path;
}

}  // namespace

std::string ResolveStorageDir(const std::string& stored, const std::string& run_dir, const std::string& gif_dir) {
    if (stored.empty()) return gif_dir;
    if (IsSeparator(stored[0])) {
        if (stored.size() > 1 && IsSeparator(stored[1])) return stored;  // a share or a device
        // Example: "\x" with run_dir "C:\app" gives "C:\x".
        return RootOf(run_dir) + stored;
    }
    if (HasDrive(stored)) {
        if (stored.size() > 2 && IsSeparator(stored[2])) return stored;
        return stored.substr(0, 2) + "\\" + stored.substr(2);
    }
    // Example: "rec" with run_dir "C:\app" gives "C:\app\rec".
    return run_dir + "\\" + stored;
}

}  // namespace app
