#include "app/settings_file.h"

#include "app/ini_text.h"
#include "app/storage_path.h"
#include "base/utf.h"

namespace app {
namespace {

const char kSection[] = "GIF";
const char kKey[] = "路径";
const char kUtf16Bom[] = "\xFF\xFE";
// Names tried for the temporary file; others may be leftovers of a run
// that ended in the middle of a write.
constexpr int kTemporaryNames = 16;

bool IsUtf16(const std::string& bytes) { return bytes.size() >= 2 && bytes.compare(0, 2, kUtf16Bom, 2) == 0; }

// The file's bytes; "" when there is no file, nullopt when there is one
// that cannot be read or is too large.
std::optional<std::string> FileBytes(Globals& g) {
    auto bytes = g.os.ReadSmallFile(ConfigFile(g), kMaxSettingsFileBytes);
    if (bytes) return std::string(bytes->begin(), bytes->end());
    if (g.os.PathExists(ConfigFile(g))) return std::nullopt;
    return std::string();
}

std::optional<std::string> ItemIn(Globals& g, const std::string& bytes) {
    if (IsUtf16(bytes)) {
        auto text = base::Utf16leToUtf8(bytes.substr(2));
        return text ? FindIniValue(*text, kSection, kKey) : std::nullopt;
    }
    auto key = g.os.ToCodePage936(kKey);
    auto raw = key ? FindIniValue(bytes, kSection, *key) : std::nullopt;
    return raw ? g.os.FromCodePage936(*raw) : std::nullopt;
}

// The file's bytes with the item set; nullopt when they cannot be read as text.
std::optional<std::string> WithItem(Globals& g, const std::string& bytes, const std::string& value) {
    auto key = g.os.ToCodePage936(kKey);
    auto encoded = g.os.ToCodePage936(value);
    if (!IsUtf16(bytes) && key && encoded) return SetIniValue(bytes, kSection, *key, *encoded);
    // Unicode file: the existing lines are carried over unchanged in meaning.
    std::optional<std::string> text;
    if (IsUtf16(bytes)) text = base::Utf16leToUtf8(bytes.substr(2));
    else text = g.os.FromCodePage936(bytes);
    if (!text) return std::nullopt;
    return kUtf16Bom + base::Utf8ToUtf16le(SetIniValue(*text, kSection, kKey, value));
}

// Writes the bytes to a temporary file of their own beside the settings
// file, then renames it over that.
bool ReplaceFile(Globals& g, const std::string& bytes) {
    const std::string target = ConfigFile(g);
    const platform::Bytes data(bytes.begin(), bytes.end());
    for (int n = 0; n < kTemporaryNames; ++n) {
        const std::string temporary = target + "." + std::to_string(n) + ".tmp";
        if (!g.os.CreateNewFile(temporary, data)) {
            if (g.os.PathExists(temporary)) continue;
            return false;
        }
        if (g.os.MoveFileOver(temporary, target)) return true;
        g.os.RemoveFile(temporary);
        return false;
    }
    return false;
}

}  // namespace

std::optional<std::string> ReadStorageDirItem(Globals& g) {
    auto bytes = FileBytes(g);
    return bytes ? ItemIn(g, *bytes) : std::nullopt;
}

std::string ReadStorageDirSetting(Globals& g, const std::string& fallback) {
    auto item = ReadStorageDirItem(g);
    return item ? ResolveStorageDir(*item, g.os.RunDir(), fallback) : fallback;
}

bool WriteStorageDirSetting(Globals& g, const std::string& value) {
    auto bytes = FileBytes(g);
    if (!bytes) return false;
    auto result = WithItem(g, *bytes, value);
    if (!result || result->size() > kMaxSettingsFileBytes || ItemIn(g, *result) != value) return false;
    return ReplaceFile(g, *result) && ReadStorageDirItem(g) == value;
}

}  // namespace app
