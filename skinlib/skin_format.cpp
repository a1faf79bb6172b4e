/*
 * Turns the raw bytes of a .she skin into a Skin, or reports the first problem found as a
 * ParseError. Parse checks the fixed header fields first: magic, version, header length, total
 * size and the checksum of everything after the header. It then walks the tag-and-length chunks
 * that follow, taking NAME and STYL chunks and stepping over any others. ReadStyles checks each
 * style record and marks the part and state pairs it fills in a table that is shared across all
 * STYL chunks. After the walk, every part needs a normal style, and each state left unset copies
 * that normal style.
 */
#include "skinlib/skin_format.h"

#include <cstring>

#include "base/little_endian.h"

namespace skinfile {
namespace {

// Only this version is accepted; the field is the little-endian 16-bit value at offset 4.
constexpr uint16_t kVersion = 1;

using base::ReadLe16;
using base::ReadLe32;

// The top byte must be zero, so 0x00FF8000 passes and 0xFF000000 is rejected as kBadValue.
bool IsColour(uint32_t c) { return (c & 0xFF000000u) == 0; }

// Record layout: byte 0 is the part, 1 the state, 2 the flags, 3 the radius and 4 the border
// width; bytes 5 to 7 must be zero; bytes 8 to 27 hold five LE32 colours. A 56-byte payload is two
// records, while 30 bytes is kBadStyleLength. Because seen outlives one call, a pair repeated in a
// later STYL chunk is still caught as a duplicate.
ParseError ReadStyles(const uint8_t* p, size_t length, Skin* skin, bool seen[kPartCount][kStateCount]) {
    if (length == 0 || length % kStyleRecordSize != 0) return ParseError::kBadStyleLength;
    for (size_t at = 0; at < length; at += kStyleRecordSize) {
        const uint8_t* r = p + at;
        const uint8_t part = r[0], state = r[1], flags = r[2];
        if (part >= kPartCount) return ParseError::kBadPart;
        if (state >= kStateCount) return ParseError::kBadState;
        // Only the kNoFill and kHorizontalGradient bits (1 and 2) may be set, so a flags byte of 4
        // fails.
        if (flags & ~(kNoFill | kHorizontalGradient)) return ParseError::kBadFlags;
        if (r[3] > kMaxRadius || r[4] > kMaxBorderWidth || r[5] || r[6] || r[7])
            return ParseError::kBadValue;
        // This check comes after the value checks, so a record that is both a duplicate and bad
        // reports the value error.
        if (seen[part][state]) return ParseError::kDuplicateStyle;
        Style s;
        s.flags = flags;
        s.radius = r[3];
        s.border_width = r[4];
        s.face_top = ReadLe32(r + 8);
        s.face_bottom = ReadLe32(r + 12);
        s.border = ReadLe32(r + 16);
        s.text = ReadLe32(r + 20);
        s.mark = ReadLe32(r + 24);
        if (!IsColour(s.face_top) || !IsColour(s.face_bottom) || !IsColour(s.border) ||
            !IsColour(s.text) || !IsColour(s.mark))
            return ParseError::kBadValue;
        skin->styles[part][state] = s;
        seen[part][state] = true;
    }
    return ParseError::kNone;
}

}  // namespace

// Starts from the 32-bit FNV offset basis and multiplies by the FNV prime after each XOR. Empty
// input returns the basis unchanged.
uint32_t Checksum(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 16777619u;
    }
    return h;
}

// The order of the checks fixes which error a bad file reports.
ParseError Parse(const void* data, size_t size, Skin* out) {
    if (!data || !out || size == 0) return ParseError::kNoData;
    if (size > kMaxFileSize) return ParseError::kTooLarge;
    const uint8_t* b = static_cast<const uint8_t*>(data);
    // A file of 4 to 15 bytes with the right magic passes this check and then fails the next one
    // as kBadHeader.
    if (size < 4 || std::memcmp(b, ".SHE", 4) != 0) return ParseError::kBadMagic;
    if (size < kHeaderSize) return ParseError::kBadHeader;
    if (ReadLe16(b + 4) != kVersion) return ParseError::kBadVersion;
    // The header length at offset 6 may exceed 16; chunks start right after it. If it equals size
    // there are no chunks, and the result is kMissingPart.
    const size_t header = ReadLe16(b + 6);
    if (header < kHeaderSize || header > size) return ParseError::kBadHeader;
    // The LE32 at offset 8 must equal the exact byte count given, and the LE32 at offset 12 must
    // match the FNV-1a checksum of the bytes after the header.
    if (ReadLe32(b + 8) != size) return ParseError::kSizeMismatch;
    if (ReadLe32(b + 12) != Checksum(b + header, size - header)) return ParseError::kBadChecksum;

    // Built aside so a failure leaves *out untouched.
    static_assert(sizeof(Skin) < 4096, "Skin is meant to live on the stack");
    Skin skin;
    bool seen[kPartCount][kStateCount] = {};
    bool named = false;
    size_t at = header;
    while (at < size) {
        // Each chunk starts with a 4-byte tag and an LE32 payload length.
        if (size - at < 8) return ParseError::kTruncatedChunk;
        const uint8_t* tag = b + at;
        const uint32_t length = ReadLe32(b + at + 4);
        at += 8;
        // Compares against what remains instead of adding at + length, so a huge length cannot
        // wrap. With size 100 and at 48, at most 52 bytes are allowed.
        if (length > size - at) return ParseError::kTruncatedChunk;
        const uint8_t* payload = b + at;
        if (std::memcmp(tag, "NAME", 4) == 0) {
            // At most one NAME chunk is allowed, 1 to 64 bytes long with no NUL inside. The
            // 65-byte name buffer leaves room for the terminator written below.
            if (named || length == 0 || length > kMaxNameBytes ||
                std::memchr(payload, 0, length))
                return ParseError::kBadName;
            std::memcpy(skin.name, payload, length);
            skin.name[length] = 0;
            named = true;
        } else if (std::memcmp(tag, "STYL", 4) == 0) {
            const ParseError e = ReadStyles(payload, length, &skin, seen);
            if (e != ParseError::kNone) return e;
        }
        // Chunks with other tags belong to later versions and are skipped.
        at += length;
    }

    // kNormal is 0, so the fill loop starts at state 1.
    for (int part = 0; part < kPartCount; ++part) {
        if (!seen[part][kNormal]) return ParseError::kMissingPart;
        for (int state = 1; state < kStateCount; ++state)
            if (!seen[part][state]) skin.styles[part][state] = skin.styles[part][kNormal];
    }
    *out = skin;
    return ParseError::kNone;
}

// Values outside the enum fall through to "unknown".
const char* ErrorName(ParseError error) {
    switch (error) {
        case ParseError::kNone: return "none";
        case ParseError::kNoData: return "no data";
        case ParseError::kTooLarge: return "too large";
        case ParseError::kBadMagic: return "bad magic";
        case ParseError::kBadVersion: return "bad version";
        case ParseError::kBadHeader: return "bad header";
        case ParseError::kSizeMismatch: return "size mismatch";
        case ParseError::kBadChecksum: return "bad checksum";
        case ParseError::kTruncatedChunk: return "truncated chunk";
        case ParseError::kBadName: return "bad name";
        case ParseError::kBadStyleLength: return "bad style length";
        case ParseError::kBadPart: return "bad part";
        case ParseError::kBadState: return "bad state";
        case ParseError::kBadFlags: return "bad flags";
        case ParseError::kBadValue: return "bad value";
        case ParseError::kDuplicateStyle: return "duplicate style";
        case ParseError::kMissingPart: return "missing part";
    }
    return "unknown";
}

}  // namespace skinfile
