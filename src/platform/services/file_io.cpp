/*
 * Reads whole files with a size limit and replaces files so that the old content stays in place
 * until the new is complete. Most system calls go through a FileOps object given by the caller,
 * whose methods forward to the system; folder syncing and the link check call it directly.
 * Failures become FileError with the path and error number, but a missing file is an ordinary
 * empty result when reading.
 */
#include "platform/services/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

FileError::FileError(const std::string& operation, const std::filesystem::path& path, int errorNumber)
    : std::runtime_error(operation + " '" + path.string() + "' failed: " + std::strerror(errorNumber)),
      _path(path),
      _errorNumber(errorNumber) {}

// For cases where the system's text for the error number would say too little: the reason replaces
// it in the message, and the number is kept.
FileError::FileError(const std::string& operation, const std::filesystem::path& path, int errorNumber,
                     const std::string& reason)
    : std::runtime_error(operation + " '" + path.string() + "' failed: " + reason),
      _path(path),
      _errorNumber(errorNumber) {}

int FileOps::Open(const char* path, int flags, unsigned mode) {
    return ::open(path, flags, mode);
}
int FileOps::Fstat(int fd, struct stat* st) {
    return ::fstat(fd, st);
}
long FileOps::Read(int fd, void* data, std::size_t size) {
    return ::read(fd, data, size);
}
long FileOps::Write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}
int FileOps::Fsync(int fd) {
    return ::fsync(fd);
}
int FileOps::Close(int fd) {
    return ::close(fd);
}
int FileOps::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}
int FileOps::Unlink(const char* path) {
    return ::unlink(path);
}

FileOps& SystemFileOps() {
    static FileOps ops;
    return ops;
}

// "save.json" becomes "save.json.tmp" in the same folder, hence normally on the same file system,
// which rename needs.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    return tmp;
}

void CreateFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw FileError("creating the folder", folder, ec.value());
    // Catches a path that exists but is not a folder, should create_directories report no error
    // for it.
    if (!std::filesystem::is_directory(folder, ec)) throw FileError("creating the folder", folder, ENOTDIR);
}

namespace {

// Makes the rename itself durable. Best effort: some file systems cannot sync a folder, and by
// now the new file is complete and in place, so a failure here must not report the write failed.
void SyncFolder(const std::filesystem::path& folder) {
    // A bare file name such as "save.json" has an empty parent path, which means the current
    // folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

namespace {
void (*g_afterWrite)() = nullptr;
}  // namespace

// Writes and flushes the temporary file, then renames it over the target, so a reader opening path
// gets the old content or the new, not a mixture. Flushing must come before the rename, or a crash
// could leave the new name on incomplete data. An empty span gives an empty file.
void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         FileOps& ops) {
    const std::filesystem::path tmp = TemporaryPathFor(path);
    // Created new and not through a link: whatever is left at the temporary path (a write
    // killed half-way, or a link planted to send our bytes elsewhere) is removed, not reused.
    constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ops.Open(tmp.c_str(), kCreate, 0644);
    if (fd < 0 && errno == EEXIST) {
        if (ops.Unlink(tmp.c_str()) != 0) throw FileError("removing the old temporary file", tmp, errno);
        fd = ops.Open(tmp.c_str(), kCreate, 0644);
    }
    if (fd < 0) throw FileError("creating", tmp, errno);

    // On any failure: close, remove the temporary file, keep the old one.
    auto fail = [&](const char* operation, int error, bool open) {
        // The error number was passed in by value, so these calls may change errno. open is false
        // once Close has been tried, because the descriptor's number may already belong to another
        // file.
        if (open) ops.Close(fd);
        ops.Unlink(tmp.c_str());
        throw FileError(operation, tmp, error);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        long n = ops.Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("writing", errno, true);
        }
        // Without this, a write that makes no progress would repeat forever. A short write is
        // normal: after 4 of 10 bytes the next call offers the remaining 6.
        if (n == 0) fail("writing", EIO, true);
        done += static_cast<std::size_t>(n);
    }
    if (ops.Fsync(fd) != 0) fail("flushing", errno, true);
    if (ops.Close(fd) != 0) fail("closing", errno, false);
    if (ops.Rename(tmp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ops.Unlink(tmp.c_str());
        throw FileError("replacing", path, error);
    }
    SyncFolder(path.parent_path());
    if (g_afterWrite) g_afterWrite();
}

void SetAfterWriteHook(void (*hook)()) { g_afterWrite = hook; }

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::size_t maxBytes, Links links, FileOps& ops) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer (it is refused below anyway).
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
    int fd = ops.Open(path.c_str(), flags, 0);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return std::nullopt;
        struct stat st {};
        // ELOOP can also come from links elsewhere in the path, so lstat checks that the last part
        // itself is a link before the message says so.
        if (error == ELOOP && links == Links::Refuse && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            throw NotAFileError("reading", path, error, "it is a symbolic link, not a regular file");
        throw FileError("opening", path, error);
    }
    struct Closer {
        FileOps& ops;
        int fd;
        ~Closer() { ops.Close(fd); }
    } closer{ops, fd};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the path is replaced meanwhile.
    if (ops.Fstat(fd, &st) != 0) throw FileError("reading", path, errno);
    if (S_ISDIR(st.st_mode)) throw FileError("reading", path, EISDIR);
    if (!S_ISREG(st.st_mode)) {
        const char* what = S_ISFIFO(st.st_mode)   ? "a FIFO"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                         : "something";
        throw NotAFileError("reading", path, EINVAL, std::string("it is ") + what + ", not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        throw FileError("reading", path, EFBIG,
                        "it is larger than " + std::to_string(maxBytes) + " bytes (" + std::to_string(st.st_size) +
                            ")");

    // The size is fixed here, after the limit check. Bytes appended later are not read, and an
    // early end of file is an error rather than a short result. An empty file returns an empty
    // vector, distinct from nullopt.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
        long n = ops.Read(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError("reading", path, errno);
        }
        if (n == 0) throw FileError("reading", path, EIO, "it shrank while it was read");
        done += static_cast<std::size_t>(n);
    }
    return data;
}

}  // namespace engine
