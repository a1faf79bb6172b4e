#pragma once
// Code page 936 (GBK) through iconv, for the native builds. Strict both
// ways: text the code page cannot hold, malformed UTF-8 and broken
// double-byte sequences fail (nullopt) instead of turning into other text.
#include <optional>
#include <string>

namespace platform::posix {

std::optional<std::string> Utf8ToCodePage936(const std::string& utf8);
std::optional<std::string> CodePage936ToUtf8(const std::string& bytes);

}  // namespace platform::posix
