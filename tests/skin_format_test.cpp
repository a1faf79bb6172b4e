/*
 * Tests skinfile::Parse on files built byte by byte. A 16-byte header holds the magic, version and
 * header length, then a total size at offset 8 and a checksum at 12. Chunks follow, each a
 * four-character tag, a little-endian 32-bit length and a payload. Seal recomputes size and
 * checksum after edits so a file fails only for what was changed. ValidFile gives a named skin
 * with every part normal plus a hot button; the tests cover state defaulting, unknown chunks,
 * every truncation, each error code and null arguments.
 */
#include "skinlib/skin_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using skinfile::ParseError;
using skinfile::Skin;

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first; at and at + 1 must already exist in the buffer.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}
// Grows the buffer by four bytes and writes the value there, low byte first.
void Append32(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

struct Record {
    // Part and state have no default and are always given; the other fields default to values the
    // tests look for after parsing.
    uint8_t part, state, flags = 0, radius = 3, border_width = 1;
    uint32_t face_top = 0x102030, face_bottom = 0x405060, border = 0x708090, text = 0xA0B0C0,
             mark = 0xD0E0F0;
};

Bytes StyleChunk(const std::vector<Record>& records) {
    Bytes b = {'S', 'T', 'Y', 'L'};
    // Each record is 8 bytes (part, state, flags, radius, border width, three zero reserved bytes)
    // plus five 32-bit colours, 28 in all. The length field uses kStyleRecordSize, so the two must
    // agree.
    Append32(b, static_cast<uint32_t>(records.size() * skinfile::kStyleRecordSize));
    for (const Record& r : records) {
        b.insert(b.end(), {r.part, r.state, r.flags, r.radius, r.border_width, 0, 0, 0});
        for (uint32_t c : {r.face_top, r.face_bottom, r.border, r.text, r.mark}) Append32(b, c);
    }
    return b;
}

Bytes Chunk(const char* tag, const std::string& payload) {
    Bytes b(tag, tag + 4);
    Append32(b, static_cast<uint32_t>(payload.size()));
    // The payload is stored without a terminating zero.
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

std::vector<Record> AllParts() {
    std::vector<Record> records;
    // AllParts puts part n at index n, one normal record each, the least a parse accepts.
    for (uint8_t part = 0; part < skinfile::kPartCount; ++part)
        records.push_back({part, skinfile::kNormal});
    return records;
}

// Writes the size and checksum fields to match the bytes.
void Seal(Bytes& b) {
    // The header length comes from bytes 6 and 7, so an edited value is honoured, and the checksum
    // covers every byte after the header. The buffer needs at least kHeaderSize bytes and a header
    // no longer than itself.
    Put32(b, 8, static_cast<uint32_t>(b.size()));
    const size_t header = b[6] | b[7] << 8;
    Put32(b, 12, skinfile::Checksum(b.data() + header, b.size() - header));
}

Bytes File(const std::vector<Bytes>& chunks) {
    // Version 1 at offset 4 and header length 16 at offset 6; size and checksum stay zero until
    // Seal.
    Bytes b = {'.', 'S', 'H', 'E', 1, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    Seal(b);
    return b;
}

Bytes ValidFile() {
    std::vector<Record> records = AllParts();
    Record hot{skinfile::kButton, skinfile::kHot};
    hot.face_top = 0x00FF00;
    hot.flags = skinfile::kHorizontalGradient;
    records.push_back(hot);
    return File({Chunk("NAME", "青湖"), StyleChunk(records)});
}

ParseError ParseBytes(const Bytes& b, Skin* skin) {
    return skinfile::Parse(b.data(), b.size(), skin);
}

// The hot button keeps its own face_top and flags and the record defaults elsewhere. The disabled
// button, absent from the file, copies the normal style, and so does the list's pressed state.
TEST(SkinFormat, ReadsNameStylesAndFillsMissingStatesFromNormal) {
    Skin skin;
    ASSERT_EQ(ParseBytes(ValidFile(), &skin), ParseError::kNone);
    EXPECT_STREQ(skin.name, "青湖");
    const skinfile::Style& hot = skin.Get(skinfile::kButton, skinfile::kHot);
    EXPECT_EQ(hot.face_top, 0x00FF00u);
    EXPECT_EQ(hot.face_bottom, 0x405060u);
    EXPECT_EQ(hot.flags, skinfile::kHorizontalGradient);
    EXPECT_EQ(hot.radius, 3);
    EXPECT_EQ(hot.border_width, 1);
    EXPECT_EQ(hot.border, 0x708090u);
    EXPECT_EQ(hot.text, 0xA0B0C0u);
    EXPECT_EQ(hot.mark, 0xD0E0F0u);
    const skinfile::Style& disabled = skin.Get(skinfile::kButton, skinfile::kDisabled);
    EXPECT_EQ(disabled.face_top, 0x102030u) << "a state left out takes the normal style";
    EXPECT_EQ(skin.Get(skinfile::kList, skinfile::kPressed).mark, 0xD0E0F0u);
}

TEST(SkinFormat, SkipsChunksOfLaterVersionsAndAllowsNoName) {
    Skin skin;
    // Unknown tags, before and after the styles and one of them empty, are skipped; with no NAME
    // chunk the name is empty.
    const Bytes file = File({Chunk("FONT", "abc"), StyleChunk(AllParts()), Chunk("XTRA", "")});
    ASSERT_EQ(ParseBytes(file, &skin), ParseError::kNone);
    EXPECT_STREQ(skin.name, "");
}

TEST(SkinFormat, RejectsEveryTruncation) {
    const Bytes whole = ValidFile();
    // Every proper prefix, from zero bytes up, must fail.
    for (size_t size = 0; size < whole.size(); ++size) {
        Skin skin;
        EXPECT_NE(skinfile::Parse(whole.data(), size, &skin), ParseError::kNone) << size << " bytes";
        // Same bytes with the size field and checksum made to agree: the
        // chunk walk itself must notice the cut.
        if (size >= skinfile::kHeaderSize) {
            // The kHeaderSize guard keeps Seal's writes at offsets 8 to 15 inside the cut.
            Bytes cut(whole.begin(), whole.begin() + size);
            Seal(cut);
            EXPECT_NE(ParseBytes(cut, &skin), ParseError::kNone) << size << " bytes, resealed";
        }
    }
}

TEST(SkinFormat, RejectsCorruptFilesWithTheRightError) {
    // Header, NAME tag and length, the name's bytes, then STYL tag and length. Within the first
    // record, byte 6 is reserved and byte 9 falls in face_top.
    const size_t styles = skinfile::kHeaderSize + 8 + std::strlen("青湖") + 8;  // first record
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        ParseError expected;
    };
    // Applies one edit to ValidFile, resealing so that only the edit is judged. Edits to the
    // header length or size field, and the bit flip, stay unsealed, since Seal would rely on or
    // overwrite them.
    auto edited = [](std::function<void(Bytes&)> edit, bool reseal) {
        return [edit, reseal] {
            Bytes b = ValidFile();
            edit(b);
            if (reseal) Seal(b);
            return b;
        };
    };
    // A file without a name whose record for part 3 carries one edit.
    auto with_record = [](std::function<void(Record&)> edit) {
        return [edit] {
            std::vector<Record> records = AllParts();
            edit(records[3]);
            return File({StyleChunk(records)});
        };
    };
    // Offset 20 is the first chunk's length field, after the 16-byte header and the tag, and
    // styles - 4 is the STYL length field. The three-byte tail is shorter than a tag and length.
    const std::vector<Case> cases = {
        {"no bytes", [] { return Bytes(); }, ParseError::kNoData},
        {"too large", [] { Bytes b = ValidFile(); b.resize(skinfile::kMaxFileSize + 1); return b; },
         ParseError::kTooLarge},
        {"other magic", edited([](Bytes& b) { b[1] = 's'; }, true), ParseError::kBadMagic},
        {"magic only", [] { return Bytes{'.', 'S', 'H', 'E'}; }, ParseError::kBadHeader},
        {"version 2", edited([](Bytes& b) { Put16(b, 4, 2); }, true), ParseError::kBadVersion},
        {"version 0", edited([](Bytes& b) { Put16(b, 4, 0); }, true), ParseError::kBadVersion},
        {"header shorter than its fields", edited([](Bytes& b) { Put16(b, 6, 8); }, false),
         ParseError::kBadHeader},
        {"header past the end", edited([](Bytes& b) { Put16(b, 6, 0xFFFF); }, false),
         ParseError::kBadHeader},
        {"size field too small", edited([](Bytes& b) { Put32(b, 8, static_cast<uint32_t>(b.size() - 1)); }, false),
         ParseError::kSizeMismatch},
        {"bytes after the stated size", edited([](Bytes& b) { b.push_back(0); }, false),
         ParseError::kSizeMismatch},
        {"flipped bit in a colour", edited([styles](Bytes& b) { b[styles + 9] ^= 0x10; }, false),
         ParseError::kBadChecksum},
        {"chunk length wraps around", edited([](Bytes& b) { Put32(b, 20, 0xFFFFFFF8u); }, true),
         ParseError::kTruncatedChunk},
        {"chunk length one past the end", edited([](Bytes& b) { Put32(b, styles - 4, Bytes::size_type(b.size() - styles + 1)); }, true),
         ParseError::kTruncatedChunk},
        {"half a chunk head at the end", edited([](Bytes& b) { b.insert(b.end(), {'N', 'A', 'M'}); }, true),
         ParseError::kTruncatedChunk},
        {"empty name", [] { return File({Chunk("NAME", ""), StyleChunk(AllParts())}); }, ParseError::kBadName},
        {"name of 65 bytes", [] { return File({Chunk("NAME", std::string(65, 'a')), StyleChunk(AllParts())}); },
         ParseError::kBadName},
        {"NUL inside the name", [] { return File({Chunk("NAME", std::string("a\0b", 3)), StyleChunk(AllParts())}); },
         ParseError::kBadName},
        {"two names", [] { return File({Chunk("NAME", "a"), Chunk("NAME", "b"), StyleChunk(AllParts())}); },
         ParseError::kBadName},
        {"empty style chunk", [] { return File({StyleChunk({})}); }, ParseError::kBadStyleLength},
        {"style chunk not whole records", [] { return File({Chunk("STYL", std::string(27, '\0'))}); },
         ParseError::kBadStyleLength},
        {"part past the last", with_record([](Record& r) { r.part = skinfile::kPartCount; }), ParseError::kBadPart},
        {"state past the last", with_record([](Record& r) { r.state = skinfile::kStateCount; }), ParseError::kBadState},
        {"unknown flag", with_record([](Record& r) { r.flags = 4; }), ParseError::kBadFlags},
        {"radius too big", with_record([](Record& r) { r.radius = skinfile::kMaxRadius + 1; }), ParseError::kBadValue},
        {"border too wide", with_record([](Record& r) { r.border_width = skinfile::kMaxBorderWidth + 1; }),
         ParseError::kBadValue},
        {"colour with a high byte", with_record([](Record& r) { r.mark = 0xFF000000u; }), ParseError::kBadValue},
        {"reserved byte set", edited([styles](Bytes& b) { b[styles + 6] = 1; }, true), ParseError::kBadValue},
        {"same part and state twice", [] {
             std::vector<Record> records = AllParts();
             records.push_back(records[2]);
             return File({StyleChunk(records)});
         }, ParseError::kDuplicateStyle},
        {"a part without a normal style", [] {
             std::vector<Record> records = AllParts();
             // This is kComboBox's only record, so moving it to the hot state leaves that part no
             // normal style.
             records[skinfile::kComboBox].state = skinfile::kHot;
             return File({StyleChunk(records)});
         }, ParseError::kMissingPart},
        {"no styles at all", [] { return File({Chunk("NAME", "x")}); }, ParseError::kMissingPart},
    };
    for (const Case& c : cases) {
        Skin skin;
        // The preset name shows any write by a failed parse. make runs a second time only to name
        // the error in the message.
        std::strcpy(skin.name, "untouched");
        EXPECT_EQ(ParseBytes(c.make(), &skin), c.expected)
            << c.what << ": got " << skinfile::ErrorName(ParseBytes(c.make(), &skin));
        EXPECT_STREQ(skin.name, "untouched") << c.what << ": a failed parse must not write";
    }
}

TEST(SkinFormat, NullArgumentsAreRefused) {
    const Bytes file = ValidFile();
    Skin skin;
    // A null data pointer or a null output each give kNoData, even when the size is valid.
    EXPECT_EQ(skinfile::Parse(nullptr, file.size(), &skin), ParseError::kNoData);
    EXPECT_EQ(skinfile::Parse(file.data(), file.size(), nullptr), ParseError::kNoData);
}

}  // namespace
