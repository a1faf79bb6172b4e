#pragma once
// One item of an INI (profile) file, read or replaced in the file's bytes.
// Section and key names match without regard to ASCII case, as Windows'
// profile functions do. Writing changes only the item's own line (or adds it)
// and keeps every other byte of the file.
#include <optional>
#include <string>

namespace app {

// The largest value accepted; a longer line counts as no value.
constexpr size_t kMaxIniValueBytes = 32767;

// The value, trimmed of blanks and of one pair of enclosing quotes; nullopt
// when the section or key is missing or the value is unreadable.
std::optional<std::string> FindIniValue(const std::string& text, const std::string& section, const std::string& key);

// The text with the item set to `value`, the section or key added if missing.
std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace app
