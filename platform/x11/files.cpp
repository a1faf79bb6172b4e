// Files on the Linux file system under the routines' paths, and text in
// code page 936. Held files, unique names and files put in place in one
// step are platform/posix's.
#include "platform/x11/x11_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/posix/code_page.h"
#include "platform/posix/files.h"

namespace platform::x11 {

std::string NativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

namespace {

// The file's bytes, or nullopt when it cannot be read or holds more than
// `max_bytes` (then nothing is read).
std::optional<Bytes> ReadUpTo(const std::string& path, uint64_t max_bytes) {
    const int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > max_bytes) {
        close(fd);
        return std::nullopt;
    }
    Bytes bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            close(fd);
            return std::nullopt;
        }
        if (got == 0) break;  // the file shrank meanwhile
        done += size_t(got);
    }
    bytes.resize(done);
    close(fd);
    return bytes;
}

// Writes the bytes and closes the file; true when all of them reached it.
bool WriteAndClose(int fd, const Bytes& bytes) {
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        ok = wrote > 0;
        if (ok) done += size_t(wrote);
    }
    return close(fd) == 0 && ok;
}

}  // namespace

bool X11Platform::PathExists(const std::string& path) const {
    struct stat st {};
    return lstat(NativePath(path).c_str(), &st) == 0;
}

bool X11Platform::MakeDirectory(const std::string& path) { return mkdir(NativePath(path).c_str(), 0755) == 0; }

bool X11Platform::RemoveFile(const std::string& path) { return unlink(NativePath(path).c_str()) == 0; }

std::optional<Bytes> X11Platform::ReadBytes(const std::string& path) const { return ReadUpTo(path, UINT64_MAX); }

std::optional<Bytes> X11Platform::ReadSmallFile(const std::string& path, size_t max_bytes) const {
    return ReadUpTo(path, max_bytes);
}

bool X11Platform::WriteBytes(const std::string& path, const Bytes& bytes) {
    const int fd = open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0 && WriteAndClose(fd, bytes);
}

bool X11Platform::CreateNewFile(const std::string& path, const Bytes& bytes) {
    const std::string native = NativePath(path);
    const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    if (WriteAndClose(fd, bytes)) return true;
    unlink(native.c_str());
    return false;
}

bool X11Platform::MoveFileOver(const std::string& from, const std::string& to) {
    return rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

// Linux has no hidden attribute, and the name is the routines' choice
// ("~tovrik-*.rec" does not start with a dot): the file stays as it is, and
// the call succeeds for a file that is there, as it would on Windows.
bool X11Platform::SetHiddenAttribute(const std::string& path) {
    struct stat st {};
    return lstat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<RandomAccessFile> X11Platform::CreateUniqueFile(const std::string& dir, const std::string& prefix,
                                                               const std::string& suffix, FileError& error) {
    error = FileError::None;
    return posix::CreateUniqueFile(NativePath(dir), prefix, suffix, &error);
}

std::unique_ptr<RandomAccessFile> X11Platform::OpenHeldFile(const std::string& path) {
    return posix::OpenHeldFile(NativePath(path));
}

FileError X11Platform::WriteFileAtomically(const std::string& path, ByteSource& bytes, Existing existing) {
    return posix::WriteFileAtomically(NativePath(path), bytes, existing);
}

std::vector<std::string> X11Platform::FindFiles(const std::string& dir, const std::string& prefix,
                                                const std::string& suffix) {
    return posix::FindFiles(NativePath(dir), prefix, suffix);
}

std::string X11Platform::TempDirectory() const {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::optional<std::string> X11Platform::ToCodePage936(const std::string& utf8) const {
    return posix::Utf8ToCodePage936(utf8);
}

std::optional<std::string> X11Platform::FromCodePage936(const std::string& bytes) const {
    return posix::CodePage936ToUtf8(bytes);
}

}  // namespace platform::x11
