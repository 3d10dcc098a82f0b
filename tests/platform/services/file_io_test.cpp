#include "platform/services/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "save/save_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using pourpaw::test::ReadText;
using pourpaw::test::ScratchDir;
using pourpaw::test::WriteBytes;

TEST(FileIoTest, ReadsWholeRegularFilesOnly) {
    ScratchDir dir;
    EXPECT_FALSE(ReadWholeFile(dir.path() / "missing", 100).has_value());
    WriteBytes(dir.path() / "f", std::string("a\0b", 3));
    auto data = ReadWholeFile(dir.path() / "f", 3);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(*data, (std::vector<std::uint8_t>{'a', 0, 'b'}));
    try {
        ReadWholeFile(dir.path() / "f", 2);
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.errorNumber(), EFBIG);
        EXPECT_NE(std::string(e.what()).find((dir.path() / "f").string()), std::string::npos) << e.what();
    }
    EXPECT_THROW(ReadWholeFile(dir.path(), 100), FileError) << "a folder is not a file";
    WriteBytes(dir.path() / "plain", "x");
    EXPECT_THROW(ReadWholeFile(dir.path() / "plain" / "below", 100), FileError) << "a file used as a folder";
}

TEST(FileIoTest, AtomicWriteReplacesAndCreatesFolders) {
    ScratchDir dir;
    const fs::path folder = dir.path() / "a" / "b";
    CreateFolders(folder);
    const std::uint8_t first[] = {'o', 'l', 'd'}, second[] = {'n', 'e', 'w', '!'};
    WriteFileAtomically(folder / "f", first);
    WriteFileAtomically(folder / "f", second);
    EXPECT_EQ(ReadText(folder / "f"), "new!");
    EXPECT_FALSE(fs::exists(TemporaryPathFor(folder / "f")));
    WriteBytes(dir.path() / "plain", "x");
    EXPECT_THROW(CreateFolders(dir.path() / "plain" / "sub"), FileError);
    EXPECT_THROW(WriteFileAtomically(dir.path() / "nowhere" / "f", first), FileError)
        << "the folder must exist";
}

}  // namespace
}  // namespace engine
