#pragma once
// Reader for .she skin files (layout in docs/skin-format.md). Portable: the
// skin library parses with it and the native tests exercise it directly.
#include <cstddef>
#include <cstdint>

namespace skinfile {

enum Part : uint8_t {
    kWindow, kButton, kCheckBox, kRadioButton, kGroupBox, kComboBox, kLabel, kList,
    kPartCount
};

enum State : uint8_t { kNormal, kHot, kPressed, kFocused, kDisabled, kStateCount };

enum StyleFlags : uint8_t {
    kNoFill = 1,              // face is not painted: the parent shows through
    kHorizontalGradient = 2,  // face runs left to right instead of top to bottom
};

// Colours are 0x00RRGGBB.
struct Style {
    uint32_t face_top = 0;
    uint32_t face_bottom = 0;
    uint32_t border = 0;
    uint32_t text = 0;
    uint32_t mark = 0;  // check mark, radio dot, drop-down arrow
    uint8_t flags = 0;
    uint8_t radius = 0;
    uint8_t border_width = 0;
};

constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxFileSize = 64 * 1024;
constexpr size_t kHeaderSize = 16;
constexpr size_t kStyleRecordSize = 28;
constexpr uint8_t kMaxRadius = 16;
constexpr uint8_t kMaxBorderWidth = 4;

struct Skin {
    char name[kMaxNameBytes + 1] = {};  // UTF-8, NUL-terminated
    Style styles[kPartCount][kStateCount];

    const Style& Get(Part part, State state) const { return styles[part][state]; }
};

enum class ParseError {
    kNone,
    kNoData,
    kTooLarge,
    kBadMagic,
    kBadVersion,
    kBadHeader,
    kSizeMismatch,
    kBadChecksum,
    kTruncatedChunk,
    kBadName,
    kBadStyleLength,
    kBadPart,
    kBadState,
    kBadFlags,
    kBadValue,
    kDuplicateStyle,
    kMissingPart,
};

// Fills *out only on success. States a file leaves out take the part's
// normal style; every part must have a normal style.
ParseError Parse(const void* data, size_t size, Skin* out);

// FNV-1a, 32 bits: the file checksum over everything after the header.
uint32_t Checksum(const uint8_t* data, size_t size);

const char* ErrorName(ParseError error);

}  // namespace skinfile
