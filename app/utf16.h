#pragma once
// UTF-8 <-> UTF-16LE bytes, for settings files kept in Unicode.
#include <optional>
#include <string>

namespace app {

std::string Utf8ToUtf16le(const std::string& utf8);
// nullopt for unpaired surrogates or an odd byte count.
std::optional<std::string> Utf16leToUtf8(const std::string& bytes);

}  // namespace app
