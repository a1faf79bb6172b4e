#include "base/utf.h"

#include <cstdint>

#include "base/little_endian.h"

namespace base {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void PutUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void PutUtf16(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += char16_t(0xD800 | (cp >> 10));
        out += char16_t(0xDC00 | (cp & 0x3FF));
    } else {
        out += char16_t(cp);
    }
}

// The code point at `at`, moving `at` past it; kReplacement for a maximal
// ill-formed subpart, which is then skipped whole. The allowed range of the
// second byte (Unicode's table of well-formed sequences) rules out overlong
// forms, surrogates and values past U+10FFFF before any byte is spent on them.
char32_t NextUtf8(std::string_view s, size_t& at) {
    const uint8_t lead = uint8_t(s[at++]);
    if (lead < 0x80) return lead;
    int more;
    uint8_t low = 0x80, high = 0xBF;
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2, cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3, cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < more; ++k, low = 0x80, high = 0xBF) {
        if (at == s.size()) return kReplacement;
        const uint8_t next = uint8_t(s[at]);
        if (next < low || next > high) return kReplacement;
        cp = (cp << 6) | (next & 0x3F);
        ++at;
    }
    return cp;
}

// The code point at `at` of `count` units read by `unit`, moving `at` past
// it; nullopt for an unpaired surrogate.
template <class Unit>
std::optional<char32_t> NextUtf16(size_t& at, size_t count, Unit unit) {
    const char32_t u = unit(at++);
    if (IsLowSurrogate(u)) return std::nullopt;
    if (!IsHighSurrogate(u)) return u;
    if (at == count || !IsLowSurrogate(unit(at))) return std::nullopt;
    return 0x10000 + ((u - 0xD800) << 10) + (unit(at++) - 0xDC00);
}

template <class Unit>
std::optional<std::string> ToUtf8(size_t count, Unit unit, bool replace_unpaired) {
    std::string out;
    for (size_t at = 0; at < count;) {
        const size_t start = at;
        std::optional<char32_t> cp = NextUtf16(at, count, unit);
        if (!cp) {
            if (!replace_unpaired) return std::nullopt;
            at = start + 1;  // the unit after a lone high surrogate is read afresh
            cp = kReplacement;
        }
        PutUtf8(out, *cp);
    }
    return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) PutUtf16(out, NextUtf8(utf8, at));
    return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
    return ToUtf8(utf16.size(), [&](size_t i) { return char32_t(utf16[i]); }, false);
}

std::string Utf16ToUtf8Replacing(std::u16string_view utf16) {
    return *ToUtf8(utf16.size(), [&](size_t i) { return char32_t(utf16[i]); }, true);
}

std::string Utf8ToUtf16le(std::string_view utf8) {
    std::string out;
    for (char16_t unit : Utf8ToUtf16(utf8)) AppendLe16(out, uint16_t(unit));
    return out;
}

std::optional<std::string> Utf16leToUtf8(std::string_view bytes) {
    if (bytes.size() % 2) return std::nullopt;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    return ToUtf8(bytes.size() / 2, [&](size_t i) { return char32_t(ReadLe16(data + 2 * i)); }, false);
}

}  // namespace base
