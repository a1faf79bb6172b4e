// INI items read and replaced in place.
#include <gtest/gtest.h>

#include <ostream>

#include "app/ini_text.h"

namespace {

using app::FindIniValue;
using app::SetIniValue;

// Section and key names match without regard to case ("a" finds [A], "K" finds k), and spaces
// around the key and value are dropped, so "K = 3 " gives "3". A key in another section is not
// taken, a value in quotes loses them, and a key ending the text with "=" gives an empty string,
// not nullopt.
TEST(IniText, FindsTheKeyOnlyInsideItsSection) {
    const std::string text = "[A]\r\nk=1\r\n[GIF]\r\nx=2\r\nK = 3 \r\n[B]\r\nk=4\r\n";
    EXPECT_EQ(FindIniValue(text, "GIF", "k"), "3");
    EXPECT_EQ(FindIniValue(text, "a", "K"), "1");
    EXPECT_EQ(FindIniValue(text, "C", "k"), std::nullopt);
    EXPECT_EQ(FindIniValue("[GIF]\nk=\"D:\\q\"\n", "GIF", "k"), "D:\\q");
    EXPECT_EQ(FindIniValue("[GIF]\nk=", "GIF", "k"), "");
}

// what names the case in test output through PrintTo; after is the exact text expected from
// before.
struct WriteCase {
    const char* what;
    std::string before, after;
};

// Test names show what a case is about, not its bytes.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.what; }

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

// Every case writes k=v into section GIF and compares byte for byte, so untouched lines and line
// ends must survive unchanged.
TEST_P(IniWrite, ChangesOnlyTheItem) {
    EXPECT_EQ(SetIniValue(GetParam().before, "GIF", "k", "v"), GetParam().after) << GetParam().what;
}

// A new key goes after the last item of its section and before its blank line; a missing section
// is appended with CRLF, after a break is added to a last line that lacks one.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"empty file", "", "[GIF]\r\nk=v\r\n"},
        WriteCase{"replace, keep the rest", "; c\r\n[GIF]\r\nk=old\r\nz=1\r\n[X]\r\nk=2", "; c\r\n[GIF]\r\nk=v\r\nz=1\r\n[X]\r\nk=2"},
        WriteCase{"add key at the end of its section", "[GIF]\r\nz=1\r\n\r\n[X]\r\ny=2\r\n",
                  "[GIF]\r\nz=1\r\nk=v\r\n\r\n[X]\r\ny=2\r\n"},
        WriteCase{"add section after a last line without break", "[X]\ny=2", "[X]\ny=2\r\n[GIF]\r\nk=v\r\n"},
        WriteCase{"lf line ends kept", "[GIF]\nk=1\nz=2\n", "[GIF]\nk=v\nz=2\n"}));

}  // namespace
