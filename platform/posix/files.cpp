/*
 * Puts the shared file interface on POSIX descriptors. ErrorOf turns errno codes into FileError,
 * and PosixFile owns one descriptor, doing positioned reads and writes and keeping its last
 * failure for LastError. CreateUniqueFile and OpenHeldFile both hand out a PosixFile whose
 * descriptor carries a non-blocking flock, so a file already held elsewhere will not open.
 * WriteFileAtomically writes through such a unique temporary beside the target, then links or
 * renames it into place.
 */
#include "platform/posix/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace platform::posix {
namespace {

// 0 maps to None, so a caller may pass errno or 0 alike. ELOOP, which O_NOFOLLOW gives on a link,
// counts as NotRegular, and any code not listed is Other.
FileError ErrorOf(int code) {
    switch (code) {
        case 0: return FileError::None;
        case ENOENT: return FileError::NotFound;
        case ENOTDIR: return FileError::NotAFolder;
        case EACCES:
        case EPERM:
        case EROFS: return FileError::AccessDenied;
        case ENOSPC:
        case EDQUOT: return FileError::DiskFull;
        case EEXIST: return FileError::Exists;
        case ELOOP:
        case EISDIR: return FileError::NotRegular;
        default: return FileError::Other;
    }
}

class PosixFile : public RandomAccessFile {
public:
    PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFile() override {
        if (fd_ >= 0) close(fd_);
    }

    const std::string& Path() const override { return path_; }
    uint64_t Size() const override {
        struct stat st {};
        return fstat(fd_, &st) == 0 ? uint64_t(st.st_size) : 0;
    }
    // pwrite may write less than asked, so the loop advances and goes on. EINTR retries, and a
    // zero-byte write is recorded as ENOSPC so that a stall ends instead of spinning.
    bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) override {
        while (size > 0) {
            const ssize_t n = pwrite(fd_, data, size, off_t(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Failed(n < 0 ? errno : ENOSPC);
            data += n;
            size -= size_t(n);
            offset += uint64_t(n);
        }
        return true;
    }
    // pread returns 0 at end of file, so reading past the end gives false. Reads record no error.
    bool ReadAt(uint64_t offset, uint8_t* data, size_t size) const override {
        while (size > 0) {
            const ssize_t n = pread(fd_, data, size, off_t(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= size_t(n);
            offset += uint64_t(n);
        }
        return true;
    }
    bool Truncate(uint64_t size) override { return ftruncate(fd_, off_t(size)) == 0 || Failed(errno); }
    bool Flush() override { return fdatasync(fd_) == 0 || Failed(errno); }
    // fd_ becomes -1 so the destructor does not close it a second time.
    void Remove() override {
        unlink(path_.c_str());
        close(fd_);
        fd_ = -1;
    }
    FileError LastError() const override { return error_; }

private:
    bool Failed(int code) {
        error_ = ErrorOf(code);
        return false;
    }

    int fd_;
    std::string path_;
    FileError error_ = FileError::None;
};

// Process id, steady-clock ticks and a counter, in hex: pid 4660, 255 ticks and counter 0 give
// "1234-ff-0". The atomic counter keeps apart calls made within one tick.
std::string UniquePart() {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    char text[64];
    std::snprintf(text, sizeof text, "%lx-%llx-%x", long(getpid()), (unsigned long long)now, counter++);
    return text;
}

// "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::unique_ptr<RandomAccessFile> CreateUniqueFile(const std::string& dir, const std::string& prefix,
                                                   const std::string& suffix, FileError* error) {
    // Only a name clash retries with a fresh name, up to 100 times; any other failure stops at
    // once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = dir + "/" + prefix + UniquePart() + suffix;
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            if (error) *error = ErrorOf(errno);
            return nullptr;
        }
        flock(fd, LOCK_EX | LOCK_NB);  // new and unique: nobody else holds it
        return std::make_unique<PosixFile>(fd, path);
    }
    if (error) *error = FileError::Exists;
    return nullptr;
}

std::unique_ptr<RandomAccessFile> OpenHeldFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // The non-blocking flock fails at once when another descriptor holds the lock, so the result
    // is null instead of a wait.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<PosixFile>(fd, path);
}

FileError WriteFileAtomically(const std::string& path, ByteSource& bytes, Existing existing) {
    struct stat st {};
    // lstat, so a link at `path` counts as not regular. The link or rename below decides again at
    // the moment of the move.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return FileError::NotRegular;
        if (existing == Existing::Keep) return FileError::Exists;
    }
    FileError error = FileError::Other;
    // The temporary goes in the same folder, so link and rename stay on one file system: "/d/x"
    // gets "/d/.x.<unique>.part".
    auto temp = CreateUniqueFile(FolderOf(path), "." + NameOf(path) + ".", ".part", &error);
    if (!temp) return error;
    error = WriteAll(bytes, *temp);
    if (error != FileError::None) return error;
    const std::string from = temp->Path();
    int moved;
    if (existing == Existing::Keep) {
        // A hard link fails on an existing name: no file that appeared
        // meanwhile is replaced.
        moved = link(from.c_str(), path.c_str());
        // The data now has both names; dropping the temporary one leaves only `path`, and the
        // descriptor closes when `temp` is destroyed.
        if (moved == 0) unlink(from.c_str());
    } else {
        moved = rename(from.c_str(), path.c_str());
    }
    // errno is read before Remove can change it. A link onto an existing name gives EEXIST, which
    // maps to Exists.
    const int code = moved == 0 ? 0 : errno;
    if (moved != 0) temp->Remove();
    return ErrorOf(code);
}

std::vector<std::string> FindFiles(const std::string& dir, const std::string& prefix, const std::string& suffix) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        // The length test stops prefix and suffix from overlapping: with prefix "ab" and suffix
        // "bc", the name "abc" would otherwise be accepted.
        if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        struct stat st {};
        if (lstat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    closedir(d);
    return names;
}

}  // namespace platform::posix
