/*
 * Checks reading whole files under a size limit and replacing files atomically, using real files,
 * links and a FIFO in a scratch folder. A missing file is an ordinary empty result, while other
 * failures arrive as FileError with an errno value and a message, or as NotAFileError for a FIFO
 * or a refused link. Writes go through a temporary path beside the target, so several tests look
 * at what is left there. One test swaps in its own FileOps to force a read error that a real disk
 * would rarely give.
 */
#include "platform/services/file_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    // The explicit length keeps the zero byte inside the data; a plain literal would stop at it
    // and write just "a".
    WriteBytes(dir.path() / "f", std::string("a\0b", 3));
    // The limit is inclusive: three bytes pass with a limit of 3 and fail with 2.
    auto data = ReadWholeFile(dir.path() / "f", 3);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(*data, (std::vector<std::uint8_t>{'a', 0, 'b'}));
    // A try block instead of EXPECT_THROW, so that the error number and the path in the message
    // can be checked. The ADD_FAILURE line is reached only if nothing was thrown.
    try {
        ReadWholeFile(dir.path() / "f", 2);
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.errorNumber(), EFBIG);
        EXPECT_NE(std::string(e.what()).find((dir.path() / "f").string()), std::string::npos) << e.what();
    }
    EXPECT_THROW(ReadWholeFile(dir.path(), 100), FileError) << "a folder is not a file";
    WriteBytes(dir.path() / "plain", "x");
    // A path leading through a plain file is an error, unlike a missing file, which gives an empty
    // result.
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
    // A successful write leaves no temporary file behind.
    EXPECT_FALSE(fs::exists(TemporaryPathFor(folder / "f")));
    WriteBytes(dir.path() / "plain", "x");
    EXPECT_THROW(CreateFolders(dir.path() / "plain" / "sub"), FileError);
    // The writer does not create folders itself, so callers need CreateFolders first.
    EXPECT_THROW(WriteFileAtomically(dir.path() / "nowhere" / "f", first), FileError)
        << "the folder must exist";
}

TEST(FileIoTest, OnlyRegularFilesAreReadAndNothingBlocks) {
    ScratchDir dir;
    const fs::path fifo = dir.path() / "fifo", link = dir.path() / "link", target = dir.path() / "target";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteBytes(target, "data");
    fs::create_symlink(target, link);
    // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so a
    // blocking open would hang the test instead of failing it.
    EXPECT_THROW(ReadWholeFile(fifo, 100), NotAFileError) << "a FIFO is refused without waiting for a writer";
    EXPECT_EQ(ReadWholeFile(link, 100).value().size(), 4u) << "links are followed unless refused";
    try {
        ReadWholeFile(link, 100, Links::Refuse);
        ADD_FAILURE() << "a link was followed";
    } catch (const NotAFileError& e) {
        EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }
    try {
        // 300 characters exceed the 255 that common file systems allow for one name. The result
        // must be an error, not the empty value that stands for a missing file.
        ReadWholeFile(dir.path() / std::string(300, 'n'), 100);
        ADD_FAILURE() << "a name too long was read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.errorNumber(), ENAMETOOLONG) << e.what();
    }
}

// Fails every read with EIO.
class FailingReads : public FileOps {
  public:
    // Follows the convention of POSIX read: -1 with the reason in errno. The other operations are
    // inherited, so the failure comes at the reading step.
    long Read(int, void*, std::size_t) override {
        errno = EIO;
        return -1;
    }
};

TEST(FileIoTest, AnInputOutputErrorNamesThePathAndTheReason) {
    ScratchDir dir;
    WriteBytes(dir.path() / "f", "text");
    FailingReads ops;
    try {
        ReadWholeFile(dir.path() / "f", 100, Links::Follow, ops);
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        // The ending is the system's text for EIO, so errno has to survive unchanged from the
        // failed Read until the message is built.
        EXPECT_EQ(std::string(e.what()), "reading '" + (dir.path() / "f").string() + "' failed: Input/output error");
    }
}

TEST(FileIoTest, AtomicWriteNeverWritesThroughALinkAtTheTemporaryPath) {
    ScratchDir dir;
    const fs::path file = dir.path() / "save" / "f", outside = dir.path() / "outside";
    CreateFolders(file.parent_path());
    WriteBytes(outside, "keep me");
    // Opening the temporary path in the ordinary way would follow this link and overwrite the
    // outside file.
    fs::create_symlink(outside, TemporaryPathFor(file));  // planted
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    WriteFileAtomically(file, bytes);
    EXPECT_EQ(ReadText(outside), "keep me");
    EXPECT_EQ(ReadText(file), "new");
    // If the link itself had been renamed into place, the file would now be a link to the outside
    // one.
    EXPECT_FALSE(fs::is_symlink(file));
    // symlink_status looks at the link itself. A plain exists would follow it and so could not
    // tell a leftover dangling link from no link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(TemporaryPathFor(file))));
}

}  // namespace
}  // namespace engine
