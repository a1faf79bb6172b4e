#include "app/settings_file.h"

#include "app/ini_text.h"
#include "app/utf16.h"

namespace app {
namespace {

const char kSection[] = "GIF";
const char kKey[] = "路径";
const char kUtf16Bom[] = "\xFF\xFE";

bool IsUtf16(const std::string& bytes) { return bytes.size() >= 2 && bytes.compare(0, 2, kUtf16Bom, 2) == 0; }

std::string FileText(Globals& g) {
    auto bytes = g.os.ReadBytes(ConfigFile(g));
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

std::string ReadStorageDirSetting(Globals& g, const std::string& fallback) {
    std::string bytes = FileText(g);
    if (IsUtf16(bytes)) {
        auto text = Utf16leToUtf8(bytes.substr(2));
        if (!text) return fallback;
        auto value = FindIniValue(*text, kSection, kKey);
        return value ? *value : fallback;
    }
    auto key = g.os.ToCodePage936(kKey);
    auto raw = key ? FindIniValue(bytes, kSection, *key) : std::nullopt;
    auto value = raw ? g.os.FromCodePage936(*raw) : std::nullopt;
    return value ? *value : fallback;
}

bool WriteStorageDirSetting(Globals& g, const std::string& value) {
    std::string bytes = FileText(g);
    std::string result;
    auto key = g.os.ToCodePage936(kKey);
    auto encoded = g.os.ToCodePage936(value);
    if (!IsUtf16(bytes) && key && encoded) {
        result = SetIniValue(bytes, kSection, *key, *encoded);
    } else {
        // Unicode file: the existing lines are carried over unchanged in meaning.
        std::optional<std::string> text;
        if (IsUtf16(bytes)) text = Utf16leToUtf8(bytes.substr(2));
        else text = g.os.FromCodePage936(bytes);
        if (!text) return false;  // an unreadable file is not rewritten
        result = kUtf16Bom + Utf8ToUtf16le(SetIniValue(*text, kSection, kKey, value));
    }
    return g.os.WriteBytes(ConfigFile(g), platform::Bytes(result.begin(), result.end()));
}

}  // namespace app
