// Files through the W functions, and text in code page 936.
#include <algorithm>

#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

// Any attributes mean something exists at the path, a folder as well as a file.
bool Win32Platform::PathExists(const std::string& path) const {
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// NoteLastError keeps the system's error code, and CreateDirectoryW also fails on a folder that
// already exists.
bool Win32Platform::MakeDirectory(const std::string& path) {
    if (CreateDirectoryW(Wide(path).c_str(), nullptr)) return true;
    NoteLastError("CreateDirectoryW");
    return false;
}

bool Win32Platform::RemoveFile(const std::string& path) {
    if (DeleteFileW(Wide(path).c_str())) return true;
    NoteLastError("DeleteFileW");
    return false;
}

namespace {

// The file's bytes, or nullopt when it cannot be read or holds more than
// `max_bytes` (then nothing is read).
std::optional<Bytes> ReadUpTo(const std::string& path, uint64_t max_bytes) {
    // The read lets others read and write meanwhile, so the size found below may change during the
    // read.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        NoteLastError("CreateFileW read");
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        NoteLastError("GetFileSizeEx");
        CloseHandle(file);
        return std::nullopt;
    }
    // Checked before anything is allocated, so an oversized file costs no memory.
    if (uint64_t(size.QuadPart) > max_bytes) {
        CloseHandle(file);
        return std::nullopt;
    }
    Bytes bytes(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr)) {
            NoteLastError("ReadFile");
            CloseHandle(file);
            return std::nullopt;
        }
        if (got == 0) break;  // the file shrank meanwhile
        done += got;
    }
    // Trims to what arrived if the file shrank; a file that grew is cut at the size first read.
    bytes.resize(done);
    CloseHandle(file);
    return bytes;
}

HANDLE OpenForWriting(const std::string& path, DWORD disposition) {
    // Share mode 0: no other handle may open the file until this one is closed.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) NoteLastError("CreateFileW write");
    return file;
}

// Writes the bytes and closes the file; true when all of them reached it
// (the disk itself, with `flush`).
bool WriteAndClose(HANDLE file, const Bytes& bytes, bool flush) {
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        // At most 16 MiB per WriteFile call, so each count fits in a DWORD.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        DWORD wrote = 0;
        // A zero-byte write counts as a failure, so the loop cannot spin.
        if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
            NoteLastError("WriteFile");
            ok = false;
            break;
        }
        done += wrote;
    }
    if (ok && flush && !FlushFileBuffers(file)) {
        NoteLastError("FlushFileBuffers");
        ok = false;
    }
    // The handle is closed on every path, failed writes included.
    if (!CloseHandle(file)) {
        NoteLastError("CloseHandle");
        ok = false;
    }
    // True only if every byte went out and the flush (when asked for) and the close both
    // succeeded.
    return ok && done == bytes.size();
}

}  // namespace

// The cap of 0x7FFFFFFF, the largest signed 32-bit value, keeps the remaining count within the
// DWORD that ReadFile takes.
std::optional<Bytes> Win32Platform::ReadBytes(const std::string& path) const { return ReadUpTo(path, 0x7FFFFFFF); }

std::optional<Bytes> Win32Platform::ReadSmallFile(const std::string& path, size_t max_bytes) const {
    return ReadUpTo(path, max_bytes);
}

bool Win32Platform::WriteBytes(const std::string& path, const Bytes& bytes) {
    HANDLE file = OpenForWriting(path, CREATE_ALWAYS);
    return file != INVALID_HANDLE_VALUE && WriteAndClose(file, bytes, false);
}

bool Win32Platform::CreateNewFile(const std::string& path, const Bytes& bytes) {
    HANDLE file = OpenForWriting(path, CREATE_NEW);  // fails on anything already there
    if (file == INVALID_HANDLE_VALUE) return false;
    // Flushed: such a file is usually renamed over another next.
    if (WriteAndClose(file, bytes, true)) return true;
    // After a failed write the new file is deleted again, so the name stays free.
    DeleteFileW(Wide(path).c_str());
    return false;
}

bool Win32Platform::MoveFileOver(const std::string& from, const std::string& to) {
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on disk; an existing `to`
    // is replaced.
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    NoteLastError("MoveFileExW");
    return false;
}

bool Win32Platform::SetHiddenAttribute(const std::string& path) {
    // Sets the attributes to hidden alone, which clears any others the file had, such as
    // read-only.
    if (SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN)) return true;
    NoteLastError("SetFileAttributesW");
    return false;
}

std::optional<std::string> Win32Platform::ToCodePage936(const std::string& utf8) const {
    // An empty input returns early because MultiByteToWideChar fails on a zero length.
    if (utf8.empty()) return std::string();
    // Strict: malformed UTF-8 is a failure, not replacement characters.
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) {
        NoteLastError("MultiByteToWideChar UTF-8");
        return std::nullopt;
    }
    // n, from the measuring call, sizes the buffer that the second call fills.
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);

    BOOL used_default = FALSE;
    // WC_NO_BEST_FIT_CHARS together with used_default makes a character outside code page 936 fail
    // instead of becoming a look-alike or the default character.
    int m = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), n, nullptr, 0, nullptr, &used_default);
    if (m <= 0 || used_default) {
        if (m <= 0) NoteLastError("WideCharToMultiByte 936");
        return std::nullopt;
    }
    std::string out(static_cast<size_t>(m), '\0');
    used_default = FALSE;
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), n, &out[0], m, nullptr, &used_default);
    // Checked again on the real conversion, which reports through its own flag.
    if (used_default) return std::nullopt;
    return out;
}

std::optional<std::string> Win32Platform::FromCodePage936(const std::string& bytes) const {
    // Empty bytes give an empty string, for the same zero-length reason as in ToCodePage936.
    if (bytes.empty()) return std::string();
    // Strict: a broken double-byte sequence fails instead of turning into '?'.
    int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) {
        NoteLastError("MultiByteToWideChar 936");
        return std::nullopt;
    }
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), &wide[0], n);
    return Utf8(wide);
}

}  // namespace platform::win32
