// The UTF-8/UTF-16 converter: well-formed text both ways, ill-formed UTF-8
// replaced part by part, unpaired surrogates refused (or replaced where the
// caller asks), and the UTF-16LE byte form of the settings file.
#include <gtest/gtest.h>

#include "base/utf.h"

namespace {

// Each int is narrowed to char, so values 0x80 to 0xFF keep their bit pattern; cases can hold byte
// sequences that no well-formed literal could.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += char(v);
    return out;
}

// One case read both ways: utf8 and utf16 are the same text in its two forms, and name only labels
// failure messages.
struct Conversion {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Replacement only changes text with unpaired surrogates, so each case must give the same result
// through both encoders. The NUL case passes an explicit length so the NUL stays inside the
// string.
TEST(Utf, WellFormedTextCrossesBothWays) {
    const Conversion cases[] = {
        {"empty", "", u""},
        {"ASCII with a NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two-byte forms at their ends", "\u0080\u07FF", u"\u0080\u07FF"},
        {"Chinese", "路径 录象", u"路径 录象"},
        {"three-byte forms around the surrogates", "\uD7FF\uE000\uFFFF", u"\uD7FF\uE000\uFFFF"},
        {"surrogate pairs at the ends of the range", "\U00010000\U0010FFFF", u"\U00010000\U0010FFFF"},
        {"an emoji between letters", "a\U0001F600b", u"a\U0001F600b"},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(base::Utf8ToUtf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(base::Utf16ToUtf8(c.utf16), c.utf8) << c.name;
        EXPECT_EQ(base::Utf16ToUtf8Replacing(c.utf16), c.utf8) << c.name;
    }
}

TEST(Utf, EveryScalarValueRoundTripsInItsShortestForm) {
    // Surrogate code points are skipped, leaving every Unicode scalar value; ASSERT stops at the
    // first failure instead of logging one per value.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::u16string one;
        if (cp < 0x10000) {
            one = std::u16string(1, char16_t(cp));
        } else {
            // For U+1F600: 0x1F600 - 0x10000 = 0xF600, whose top ten bits 0x3D give 0xD83D and low
            // ten bits 0x200 give 0xDE00.
            one += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            one += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        const std::optional<std::string> utf8 = base::Utf16ToUtf8(one);
        ASSERT_TRUE(utf8) << std::hex << uint32_t(cp);
        // Any longer output would be an overlong form: 0x80 and 0x7FF take 2 bytes, 0x800 and
        // 0xFFFF take 3, 0x10000 takes 4.
        const size_t shortest = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        ASSERT_EQ(utf8->size(), shortest) << std::hex << uint32_t(cp);
        ASSERT_EQ(base::Utf8ToUtf16(*utf8), one) << std::hex << uint32_t(cp);
    }
}

TEST(Utf, IllFormedUtf8BecomesOneReplacementPerMaximalPart) {
    const char16_t r = 0xFFFD;
    // Trace of the first case: F1 80 80 is a valid start cut off by E1, one U+FFFD; E1 80 is cut
    // off by C2, one more; C2 is cut off by 'b', one more; then 80, 80 and BF are stray. A byte
    // that cannot continue the sequence so far ends it, so E0 80 AF, ED A0 80 and F4 90 80 80 give
    // one replacement per byte.
    const Conversion cases[] = {
        // The example of the Unicode standard's "U+FFFD substitution of maximal subparts".
        {"standard's example", Bytes({0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64}),
         {u'a', r, r, r, u'b', r, u'c', r, r, u'd'}},
        {"stray continuation byte", Bytes({0x80}), {r}},
        {"lead byte at the end", Bytes({'x', 0xE4}), {u'x', r}},
        {"sequence cut short before ASCII", Bytes({0xE4, 0xB8, 'A'}), {r, u'A'}},
        {"overlong two-byte form", Bytes({0xC0, 0xAF}), {r, r}},
        {"overlong three-byte form", Bytes({0xE0, 0x80, 0xAF}), {r, r, r}},
        {"overlong four-byte form", Bytes({0xF0, 0x8F, 0xBF, 0xBF}), {r, r, r, r}},
        {"encoded surrogate", Bytes({0xED, 0xA0, 0x80}), {r, r, r}},
        {"past U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80}), {r, r, r, r}},
        {"bytes that never occur", Bytes({0xF5, 0xFE, 0xFF}), {r, r, r}},
        {"the text after a broken sequence survives", Bytes({0xE8, 0xB7, 0xE8, 0xB7, 0xAF}), {r, u'路'}},
    };
    for (const Conversion& c : cases) EXPECT_EQ(base::Utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

TEST(Utf, UnpairedSurrogatesAreRefusedOrReplaced) {
    struct Case {
        const char* name;
        std::u16string utf16;
        std::string replaced;
    };
    // In the two-high-surrogates case the first is unpaired because another high one follows, and
    // the second pairs with the low one.
    const Case cases[] = {
        {"high surrogate at the end", {u'a', 0xD83D}, "a\uFFFD"},
        {"low surrogate alone", {0xDE00, u'b'}, "\uFFFDb"},
        {"high surrogate before a letter", {0xD83D, u'c'}, "\uFFFDc"},
        {"two high surrogates, then a low one", {0xD83D, 0xD83D, 0xDE00}, "\uFFFD\U0001F600"},
        {"pair in the wrong order", {0xDE00, 0xD83D}, "\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::Utf16ToUtf8(c.utf16), std::nullopt) << c.name;
        EXPECT_EQ(base::Utf16ToUtf8Replacing(c.utf16), c.replaced) << c.name;
    }
}

// Each code unit is written low byte first: 'a' is 61 00, 路 (U+8DEF) is EF 8D, and the pair D83D
// DE00 is 3D D8 00 DE. Failures give nullopt, with no replacement.
TEST(Utf, Utf16leBytesForFiles) {
    EXPECT_EQ(base::Utf8ToUtf16le(""), "");
    EXPECT_EQ(base::Utf8ToUtf16le("a路\U0001F600"), Bytes({'a', 0, 0xEF, 0x8D, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(base::Utf16leToUtf8(Bytes({'a', 0, 0xEF, 0x8D, 0x3D, 0xD8, 0x00, 0xDE})), "a路\U0001F600");
    EXPECT_EQ(base::Utf16leToUtf8(""), "");
    EXPECT_EQ(base::Utf16leToUtf8(Bytes({'a', 0, 'b'})), std::nullopt) << "odd byte count";
    EXPECT_EQ(base::Utf16leToUtf8(Bytes({0x3D, 0xD8})), std::nullopt) << "unpaired surrogate";
    EXPECT_EQ(base::Utf16leToUtf8(Bytes({0x00, 0xDE, 'a', 0})), std::nullopt) << "low surrogate first";
}

}  // namespace
