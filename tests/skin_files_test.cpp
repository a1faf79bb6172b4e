/*
 * Checks the skin resources built into the program. Only numbers 1 to 33 give data, and each
 * begins with ".SHE", parses cleanly and has a name no other skin uses. Skin 13's normal window
 * face is one flat colour with kNoFill clear, and SkinLibraryFile is empty.
 */
#include "resources/resources.h"
#include "skinlib/skin_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(SkinFiles, OnlyNumbersOneToThirtyThreeHaveASkin) {
    for (int number : {0, 34, -1, 1000}) EXPECT_EQ(resources::SkinFile(number).size, 0u) << number;
}

TEST(SkinFiles, EverySkinParsesAndHasItsOwnName) {
    std::set<std::string> names;
    for (int number = 1; number <= 33; ++number) {
        const resources::ByteBlock block = resources::SkinFile(number);
        ASSERT_GE(block.size, 4u) << number;
        EXPECT_EQ(std::memcmp(block.data, ".SHE", 4), 0) << number;
        skinfile::Skin skin;
        EXPECT_EQ(skinfile::Parse(block.data, block.size, &skin), skinfile::ParseError::kNone)
            << number;
        // insert reports false for a name already seen.
        EXPECT_TRUE(names.insert(skin.name).second) << number << " repeats the name " << skin.name;
    }
}

// The start-up skin's window colour is what the end-to-end check looks for in
// a screenshot (docs/skin-format.md): one flat colour, far from default grey.
TEST(SkinFiles, StartUpSkinHasAFlatDistinctiveWindowColour) {
    const resources::ByteBlock block = resources::SkinFile(13);
    skinfile::Skin skin;
    ASSERT_EQ(skinfile::Parse(block.data, block.size, &skin), skinfile::ParseError::kNone);
    const skinfile::Style& window = skin.Get(skinfile::kWindow, skinfile::kNormal);
    EXPECT_EQ(window.face_top, 0x2F6F73u);
    // Equal top and bottom face colours mean no gradient.
    EXPECT_EQ(window.face_bottom, window.face_top);
    EXPECT_FALSE(window.flags & skinfile::kNoFill);
}

TEST(SkinFiles, NativeBuildCarriesNoSkinLibrary) {
    EXPECT_EQ(resources::SkinLibraryFile().size, 0u);
}
