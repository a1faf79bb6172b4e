// Files on POSIX: unique held files, and files put in place in one step
// that never write through a link or replace anything but a regular file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "gif/memory_file.h"
#include "platform/posix/files.h"
#include "tests/gif_test_util.h"

namespace {

using platform::Existing;
using platform::FileError;

std::string Text(const std::string& path) {
    const auto bytes = giftest::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void Put(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

// Puts the whole text into a memory file and writes that range through WriteFileAtomically;
// Existing defaults to Replace.
FileError Write(const std::string& path, const std::string& text, Existing existing = Existing::Replace) {
    gif::MemoryFile content;
    content.WriteAt(0, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    platform::FileRangeSource source(content, 0, content.Size());
    return platform::posix::WriteFileAtomically(path, source, existing);
}

class PosixFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX inside pattern, so pattern then names the new directory each
        // test works in.
        char pattern[] = "/tmp/tovrik_posix_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // Removes the whole tree, including the links, folder and pipe the tests make.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

TEST_F(PosixFiles, SpecialTargetsAreRefusedAndLinksNeverFollowed) {
    Put(dir + "/victim", "precious");
    ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/link.gif").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/folder.gif").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe.gif").c_str(), 0644), 0);
    // A link planted where a fixed temporary name would have been.
    ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/out.gif.part").c_str()), 0);

    // A link, a folder and a pipe each give NotRegular, even though the link points at a regular
    // file.
    for (const char* target : {"/link.gif", "/folder.gif", "/pipe.gif"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(Write(dir + target, "GIF89a"), FileError::NotRegular);
    }
    // The planted out.gif.part link does not stop this write, and victim keeps its text
    // afterwards.
    EXPECT_EQ(Write(dir + "/out.gif", "GIF89a"), FileError::None);
    EXPECT_EQ(Text(dir + "/out.gif"), "GIF89a");
    EXPECT_EQ(Text(dir + "/victim"), "precious");
    struct stat st {};
    // lstat does not follow the link, so this checks that link.gif is still a link and was not
    // replaced by a file.
    ASSERT_EQ(lstat((dir + "/link.gif").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself stays";
    // Nothing of ours left beside the targets.
    EXPECT_TRUE(platform::posix::FindFiles(dir, ".", ".part").empty());
}

// Keep reports Exists and leaves the old text; a missing parent folder gives NotFound.
TEST_F(PosixFiles, KeepNeverReplacesAndReplaceDoes) {
    Put(dir + "/a.gif", "first");
    EXPECT_EQ(Write(dir + "/a.gif", "second", Existing::Keep), FileError::Exists);
    EXPECT_EQ(Text(dir + "/a.gif"), "first");
    EXPECT_EQ(Write(dir + "/a.gif", "second"), FileError::None);
    EXPECT_EQ(Text(dir + "/a.gif"), "second");
    EXPECT_EQ(Write(dir + "/b.gif", "new", Existing::Keep), FileError::None);
    EXPECT_EQ(Write(dir + "/missing/c.gif", "x"), FileError::NotFound);
}

// Two files made with the same prefix and suffix get different paths. OpenHeldFile gives null
// while the writer holds the file and succeeds once reset releases it. Releasing does not delete
// (two files remain); Remove does.
TEST_F(PosixFiles, UniqueFilesAreHeldWhileOpen) {
    auto a = platform::posix::CreateUniqueFile(dir, "rec-", ".rec");
    auto b = platform::posix::CreateUniqueFile(dir, "rec-", ".rec");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->Path(), b->Path());
    EXPECT_EQ(platform::posix::OpenHeldFile(a->Path()), nullptr) << "held by its writer";
    const std::string path = a->Path();
    a.reset();
    EXPECT_NE(platform::posix::OpenHeldFile(path), nullptr) << "a leftover can be taken";
    EXPECT_EQ(platform::posix::FindFiles(dir, "rec-", ".rec").size(), 2u);
    b->Remove();
    EXPECT_EQ(platform::posix::FindFiles(dir, "rec-", ".rec").size(), 1u);
}

}  // namespace
