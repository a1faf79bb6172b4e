#pragma once
// UTF-8 <-> UTF-16, the one converter of the program: the Windows edge uses
// it for the W functions, the settings file for its Unicode form.
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Every ill-formed part of the input (a stray continuation byte, a sequence
// cut short, an overlong form, an encoded surrogate, a value past U+10FFFF)
// becomes U+FFFD, as the W functions' own conversion does, and the text
// around it is kept. Each maximal subpart of a broken sequence is one
// replacement, as the Unicode standard recommends; Wine gives one fewer for
// some overlong forms (their lead and second byte as one part).
std::u16string Utf8ToUtf16(std::string_view utf8);

// nullopt when a surrogate has no partner.
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);
// The same, with each unpaired surrogate as U+FFFD: for text handed over by
// the system, which does not promise pairs.
std::string Utf16ToUtf8Replacing(std::u16string_view utf16);

// UTF-16LE as bytes, for files. Reading: nullopt for an odd byte count or
// an unpaired surrogate.
std::string Utf8ToUtf16le(std::string_view utf8);
std::optional<std::string> Utf16leToUtf8(std::string_view bytes);

}  // namespace base
