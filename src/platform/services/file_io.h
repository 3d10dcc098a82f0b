// Whole-file reads and crash-safe whole-file writes for small data files (save records, scenes).
//
// WriteFileAtomically writes "<path>.tmp" in the same folder, flushes it to disk, then renames
// it over <path>: a reader (or the next run after a crash or a kill) finds either the old file
// or the new one, never a mix. The temporary file is created new, never through a link someone
// left in its place. ReadWholeFile never blocks on a FIFO or a device: it opens without
// waiting and reads regular files only. The system calls go through FileOps so that tests can
// make any step fail or stop the process there.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// A file operation that failed: the message names the operation, the path and the reason.
class FileError : public std::runtime_error {
  public:
    FileError(const std::string& operation, const std::filesystem::path& path, int errorNumber);
    // With a reason of our own instead of the system's text for errorNumber.
    FileError(const std::string& operation, const std::filesystem::path& path, int errorNumber,
              const std::string& reason);
    const std::filesystem::path& path() const { return _path; }
    int errorNumber() const { return _errorNumber; }

  private:
    std::filesystem::path _path;
    int _errorNumber;
};

// Something other than a regular file where one is expected: a FIFO, a socket, a device, or a
// symbolic link where links are not followed. (A folder is a plain FileError, EISDIR.)
class NotAFileError : public FileError {
  public:
    using FileError::FileError;
};

// The system calls the atomic write and the whole-file read make. Each returns what the
// POSIX call returns and leaves errno set on failure.
class FileOps {
  public:
    virtual ~FileOps() = default;
    virtual int Open(const char* path, int flags, unsigned mode);
    virtual int Fstat(int fd, struct stat* st);
    virtual long Read(int fd, void* data, std::size_t size);
    virtual long Write(int fd, const void* data, std::size_t size);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);
};
FileOps& SystemFileOps();

// The temporary file a write of `path` goes through.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);

// Creates the folder and any missing parents; throws FileError.
void CreateFolders(const std::filesystem::path& folder);

// Replaces the file at `path` with `bytes`, atomically (see above). The folder must exist.
// Throws FileError; the old file is then untouched and no temporary file is left behind.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         FileOps& ops = SystemFileOps());

// Called after every successful WriteFileAtomically: where files live in a store that must be
// written through (the browser's), the back end hands them on from here. Null: nothing.
void SetAfterWriteHook(void (*hook)());

enum class Links { Follow, Refuse };

// The whole content of a regular file, or nothing when no file exists at `path`. Throws
// NotAFileError for a FIFO, socket or device (or a link, with Links::Refuse), and FileError
// when it cannot be read (the system's reason), is a folder (EISDIR) or is larger than
// maxBytes (EFBIG).
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::size_t maxBytes, Links links = Links::Follow,
                                                       FileOps& ops = SystemFileOps());

}  // namespace engine
