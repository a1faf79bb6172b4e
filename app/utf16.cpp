/*
 * Converts UTF-8 text to UTF-16LE bytes and back, one code point at a time, with code points above
 * U+FFFF split into or joined from surrogate pairs, and each 16-bit unit stored low byte first by
 * PutUnit.
 */
#include "app/utf16.h"

#include <cstdint>

namespace app {
namespace {

void PutUnit(std::string& out, uint32_t u) {
    out += char(u & 0xFF);
    out += char(u >> 8);
}

void PutUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string Utf8ToUtf16le(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        uint32_t cp = 0xFFFD;
        // The lead byte's high bits give the sequence length; any other lead, a lone continuation
        // byte included, counts as one byte.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len <= s.size()) {
            // 0x7F >> len keeps the lead's payload bits: 0x1F, 0x0F, 0x07 for 2, 3, 4 bytes.
            // Example: C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
            cp = len == 1 ? c : c & (0x7F >> len);
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
            if (len == 1 && c >= 0x80) cp = 0xFFFD;
        } else {
            // A sequence cut short by the end of the input becomes U+FFFD for its lead byte alone,
            // and the bytes after it are read afresh.
            len = 1;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // Example: U+1F600 less 0x10000 is 0xF600, which gives the units D83D and DE00.
            PutUnit(out, 0xD800 | (cp >> 10));
            PutUnit(out, 0xDC00 | (cp & 0x3FF));
        } else {
            PutUnit(out, cp);
        }
    }
    return out;
}

std::optional<std::string> Utf16leToUtf8(const std::string& b) {
    if (b.size() % 2) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < b.size(); i += 2) {
        uint32_t u = uint8_t(b[i]) | (uint8_t(b[i + 1]) << 8);
        if (u >= 0xD800 && u < 0xDC00) {
            // A high surrogate needs a low one in the next two bytes.
            if (i + 3 >= b.size()) return std::nullopt;
            uint32_t lo = uint8_t(b[i + 2]) | (uint8_t(b[i + 3]) << 8);
            if (lo < 0xDC00 || lo > 0xDFFF) return std::nullopt;
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::nullopt;
        }
        PutUtf8(out, u);
    }
    return out;
}

}  // namespace app
