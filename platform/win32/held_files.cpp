// Recording files: unique files created exclusively and held open so that
// another copy of the program can tell them from leftovers, and finished
// files moved into place in one step.
#include <algorithm>
#include <cstdio>

#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {
namespace {

// Maps Windows error codes to FileError. Missing drives, network paths and devices that are not
// ready all count as NotFound, and a sharing violation, such as a file held by another copy,
// counts as AccessDenied.
FileError ErrorOf(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS: return FileError::None;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_NOT_READY: return FileError::NotFound;
        case ERROR_DIRECTORY: return FileError::NotAFolder;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION: return FileError::AccessDenied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return FileError::DiskFull;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return FileError::Exists;
        default: return FileError::Other;
    }
}

// Others may read the file while it is held, but not write, rename or delete it.
constexpr DWORD kHeldShare = FILE_SHARE_READ;

// Owns one handle opened with kHeldShare, so while it lives other handles can only read the file.
class HeldFile : public RandomAccessFile {
public:
    HeldFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    ~HeldFile() override {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

    const std::string& Path() const override { return path_; }
    uint64_t Size() const override {
        LARGE_INTEGER size{};
        return GetFileSizeEx(handle_, &size) ? uint64_t(size.QuadPart) : 0;
    }
    // Each write names its offset through an OVERLAPPED instead of seeking first. Chunks of at
    // most 16 MiB keep counts within a DWORD, and a zero-byte write ends the loop as a failure.
    bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) override {
        while (size > 0) {
            const DWORD chunk = DWORD(std::min<size_t>(size, 1u << 24));
            OVERLAPPED at = At(offset);
            DWORD wrote = 0;
            if (!WriteFile(handle_, data, chunk, &wrote, &at) || wrote == 0) return Failed("WriteFile");
            data += wrote;
            size -= wrote;
            offset += wrote;
        }
        return true;
    }
    // Works like WriteAt, but reading past the end gives false with no error recorded.
    bool ReadAt(uint64_t offset, uint8_t* data, size_t size) const override {
        while (size > 0) {
            const DWORD chunk = DWORD(std::min<size_t>(size, 1u << 24));
            OVERLAPPED at = At(offset);
            DWORD got = 0;
            if (!ReadFile(handle_, data, chunk, &got, &at) || got == 0) return false;
            data += got;
            size -= got;
            offset += got;
        }
        return true;
    }
    // SetEndOfFile cuts at the file pointer, so the pointer is moved to `size` first; a shorter
    // file grows to that size.
    bool Truncate(uint64_t size) override {
        LARGE_INTEGER to;
        to.QuadPart = LONGLONG(size);
        if (SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) && SetEndOfFile(handle_)) return true;
        return Failed("SetEndOfFile");
    }
    bool Flush() override { return FlushFileBuffers(handle_) || Failed("FlushFileBuffers"); }
    // The handle is closed before DeleteFileW because it does not share delete access, and the
    // delete would fail while it is open.
    void Remove() override {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        if (!DeleteFileW(Wide(path_).c_str())) NoteLastError("DeleteFileW");
    }
    FileError LastError() const override { return error_; }

private:
    // Splits the offset: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    static OVERLAPPED At(uint64_t offset) {
        OVERLAPPED at{};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        return at;
    }
    // Reads GetLastError first, logs it, and keeps its FileError for LastError.
    bool Failed(const char* what) {
        const DWORD code = GetLastError();
        NoteError(what, code);
        error_ = ErrorOf(code);
        return false;
    }

    HANDLE handle_;
    std::string path_;
    FileError error_ = FileError::None;
};

// Process id, milliseconds of uptime and an interlocked counter, in hex, so two calls in the same
// millisecond still differ.
std::string UniquePart() {
    static LONG counter = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%lx-%llx-%lx", GetCurrentProcessId(), (unsigned long long)GetTickCount64(),
                  (unsigned long)InterlockedIncrement(&counter));
    return text;
}

// Either separator counts: C:\d/x.txt gives C:\d, and a bare name gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::unique_ptr<RandomAccessFile> Win32Platform::CreateUniqueFile(const std::string& dir, const std::string& prefix,
                                                                  const std::string& suffix, FileError& error) {
    // Retries only on a name clash, up to 100 times. The handle is opened read-write with
    // kHeldShare, so the caller gets the file already held.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = dir + "\\" + prefix + UniquePart() + suffix;
        // CREATE_NEW fails on any existing name, links included.
        HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kHeldShare, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            error = FileError::None;
            return std::make_unique<HeldFile>(handle, path);
        }
        const DWORD code = GetLastError();
        NoteError("CreateFileW new", code);
        // Any other error ends the search with its FileError.
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            error = ErrorOf(code);
            // Creating "file\name" says the path is missing; name the cause.
            const DWORD attributes = GetFileAttributesW(Wide(dir).c_str());
            // If `dir` exists but is a file, the NotFound from CreateFileW becomes NotAFolder.
            if (error == FileError::NotFound && attributes != INVALID_FILE_ATTRIBUTES &&
                !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                error = FileError::NotAFolder;
            return nullptr;
        }
    }
    error = FileError::Exists;
    return nullptr;
}

std::unique_ptr<RandomAccessFile> Win32Platform::OpenHeldFile(const std::string& path) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link as itself instead of following it, so the
    // attribute check below can refuse it. The open fails while another copy holds the file with
    // kHeldShare, since that share allows no second writer.
    HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kHeldShare, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        NoteLastError("CreateFileW held");
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // Folders and reparse points are refused, so only a plain file is held.
    if (!GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(handle);
        return nullptr;
    }
    return std::make_unique<HeldFile>(handle, path);
}

FileError Win32Platform::WriteFileAtomically(const std::string& path, ByteSource& bytes, Existing existing) {
    // Reparse points and devices count as not regular, like folders. This check comes before the
    // write, and the move's flags decide again when the move happens.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
            return FileError::NotRegular;
        if (existing == Existing::Keep) return FileError::Exists;
    }
    FileError error = FileError::Other;
    // Same folder, so the move is a rename on one volume: d\x.txt gets d\~x.txt.<unique>.part.
    auto temp = CreateUniqueFile(FolderOf(path), "~" + NameOf(path) + ".", ".part", error);
    if (!temp) return error;
    error = WriteAll(bytes, *temp);
    if (error != FileError::None) return error;
    const std::string from = temp->Path();
    temp.reset();  // closed: a held file cannot be moved
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a file that
    // appeared meanwhile instead of replacing it.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (existing == Existing::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
    // On success the temporary name is gone and the data is at `path`.
    if (MoveFileExW(Wide(from).c_str(), Wide(path).c_str(), flags)) return FileError::None;
    const DWORD code = GetLastError();
    NoteError("MoveFileExW", code);
    // On a failed move the temporary is deleted, so no .part file stays behind; the code was read
    // first so the delete cannot overwrite it.
    DeleteFileW(Wide(from).c_str());
    return ErrorOf(code);
}

std::vector<std::string> Win32Platform::FindFiles(const std::string& dir, const std::string& prefix,
                                                  const std::string& suffix) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    // FindFirstFileW matches prefix*suffix itself; the loop then filters.
    HANDLE search = FindFirstFileW(Wide(dir + "\\" + prefix + "*" + suffix).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // Folders and reparse points are skipped, so only plain files are listed.
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::string name = Utf8(found.cFileName);
        // The pattern also matches short 8.3 names: check the long one.
        if (name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string Win32Platform::TempDirectory() const {
    wchar_t path[MAX_PATH + 2];
    // GetTempPathW returns the length without the terminator, or the size needed when the buffer
    // is too small. A result of 0 or one over MAX_PATH + 1 falls back to RunDir.
    DWORD n = GetTempPathW(MAX_PATH + 1, path);
    if (n == 0 || n > MAX_PATH + 1) return RunDir();
    std::wstring dir(path, n);
    while (!dir.empty() && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
    return Utf8(dir);
}

}  // namespace platform::win32
