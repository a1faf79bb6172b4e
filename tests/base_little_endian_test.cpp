// Little-endian fields: the byte order of the files, and the three ways of
// writing them agree with the reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/little_endian.h"

namespace {

TEST(LittleEndian, FieldsAreLowByteFirst) {
    std::vector<uint8_t> appended;
    base::AppendLe16(appended, 0x1234);
    base::AppendLe32(appended, 0x89ABCDEFu);
    const std::vector<uint8_t> expected = {0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89};
    EXPECT_EQ(appended, expected);

    std::string text;
    base::AppendLe16(text, 0xFFFE);
    EXPECT_EQ(text, "\xFE\xFF");

    uint8_t stored[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};  // guard bytes around the fields
    uint8_t* at = stored + 1;
    base::StoreLe16(at, 0x1234);
    base::StoreLe32(at, 0x89ABCDEFu);
    EXPECT_EQ(at, stored + 7);
    const uint8_t expected_stored[8] = {0xAA, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xAA};
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + 8), std::vector<uint8_t>(expected_stored, expected_stored + 8));

    EXPECT_EQ(base::ReadLe16(expected.data()), 0x1234);
    EXPECT_EQ(base::ReadLe32(expected.data() + 2), 0x89ABCDEFu);
    const uint8_t high[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(base::ReadLe16(high), 0xFFFF);
    EXPECT_EQ(base::ReadLe32(high), 0xFFFFFFFFu) << "no sign spread from the top byte";
}

}  // namespace
