// Skin file reader: any bytes parse or are refused without a read past
// them, a refusal leaves the output alone, and a parsed skin holds only
// values the format allows. The input is tried as it is and with its size
// and checksum fields made right, so that the chunks behind them are
// reached too.
#include <cstring>
#include <vector>

#include "skinlib/skin_format.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

void Check(const std::vector<uint8_t>& bytes) {
    skinfile::Skin skin;
    std::memset(&skin, 0xA5, sizeof skin);
    skinfile::Skin untouched;
    std::memcpy(&untouched, &skin, sizeof skin);
    const skinfile::ParseError e = skinfile::Parse(bytes.data(), bytes.size(), &skin);
    FUZZ_CHECK(skinfile::ErrorName(e) != nullptr);
    if (e != skinfile::ParseError::kNone) {
        FUZZ_CHECK(std::memcmp(&skin, &untouched, sizeof skin) == 0);
        return;
    }
    FUZZ_CHECK(std::memchr(skin.name, 0, sizeof skin.name) != nullptr);
    for (const auto& states : skin.styles)
        for (const skinfile::Style& s : states) {
            FUZZ_CHECK(s.radius <= skinfile::kMaxRadius && s.border_width <= skinfile::kMaxBorderWidth);
            FUZZ_CHECK((s.flags & ~(skinfile::kNoFill | skinfile::kHorizontalGradient)) == 0);
            for (uint32_t c : {s.face_top, s.face_bottom, s.border, s.text, s.mark}) FUZZ_CHECK(c <= 0xFFFFFF);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    Check(bytes);
    if (bytes.size() >= skinfile::kHeaderSize) {
        const size_t header = size_t(bytes[6] | bytes[7] << 8);
        Put32(bytes, 8, uint32_t(bytes.size()));
        if (header >= skinfile::kHeaderSize && header <= bytes.size())
            Put32(bytes, 12, skinfile::Checksum(bytes.data() + header, bytes.size() - header));
        Check(bytes);
    }
    return 0;
}
