// Deploying the skin library and handing it a skin, on the fake platform.
#include <gtest/gtest.h>

#include "resources/resources.h"
#include "skin/skin.h"
#include "support/program_fixture.h"

namespace {

// SetUp starts the program before each test, so the skin call made at start-up is already in
// os.skin_calls; library is the path the library is expected at, and bytes is what the deploy
// tests hand over as its contents.
class Skin : public ProgramTest {
protected:
    const std::string library = "C:\\app\\SkinH_EL.dll";
    const std::vector<uint8_t> bytes = {'M', 'Z', 1, 2, 3};
    resources::ByteBlock Library() { return {bytes.data(), bytes.size()}; }
};

TEST_F(Skin, StartUpHandsSkin13WithAnEmptyTextAndZeros) {
    // Start-up must have made exactly one skin call; the ASSERT stops the test before
    // skin_calls[0] would be read from an empty list.
    ASSERT_EQ(os.skin_calls.size(), 1u);
    const fake::SkinCall& call = os.skin_calls[0];
    resources::ByteBlock skin13 = resources::SkinFile(13);
    EXPECT_EQ(call.library_path, library);
    EXPECT_EQ(call.skin, std::vector<uint8_t>(skin13.data, skin13.data + skin13.size));
    EXPECT_EQ(call.size, static_cast<int32_t>(skin13.size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(call.skin.data()), 4), ".SHE");
    EXPECT_EQ(call.text, "");
    EXPECT_EQ(call.a + call.b + call.c, 0);
}

TEST_F(Skin, NumbersOutsideTheRangeHandNoSkin) {
    // Each of 0, 34 and -1 still makes a skin call, but with a null address, size 0 and an empty
    // text.
    for (int n : {0, 34, -1}) {
        skin::ApplySkin(g, n);
        EXPECT_TRUE(os.skin_calls.back().null_address) << n;
        EXPECT_EQ(os.skin_calls.back().size, 0) << n;
        EXPECT_EQ(os.skin_calls.back().text, "") << n;
    }
}

TEST_F(Skin, FirstRunWritesTheLibraryHidden) {
    skin::DeploySkinLibrary(g, Library());
    EXPECT_EQ(os.ReadBytes(library), bytes);
    EXPECT_TRUE(os.hidden_files.count(library));
}

// A file already at the path, whatever its contents, is neither overwritten nor marked hidden.
TEST_F(Skin, ExistingFileIsLeftAsItIs) {
    os.PutFile(library, "other");
    skin::DeploySkinLibrary(g, Library());
    EXPECT_EQ(os.FileText(library), "other");
    EXPECT_FALSE(os.hidden_files.count(library));
}

TEST_F(Skin, ReadOnlyFolderStillMakesTheCallWithoutAMessage) {
    os.read_only_dirs.insert("C:\\app");
    // Clearing the start-up call leaves only the one ApplySkin makes; the library cannot be
    // written into the read-only folder, yet the call still happens and no message appears.
    os.skin_calls.clear();
    skin::ApplySkin(g, 13);
    EXPECT_FALSE(os.PathExists(library));
    EXPECT_EQ(os.skin_calls.size(), 1u);
    EXPECT_TRUE(os.messages.empty());
}

}  // namespace
