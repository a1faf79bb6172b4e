// Default file operations on Windows: UTF-8 paths become UTF-16 for the W
// API, and the rename replaces an existing target, which rename() does not.
#ifdef _WIN32
#include <windows.h>

#include <cstdio>

#include "gif/gif_encoder.h"

namespace gif {
namespace {

// Converts in two passes, sizing first. Empty or invalid UTF-8 gives an empty string, which the
// callers treat as failure.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), &wide[0], n);
    return wide;
}

}  // namespace

FileSink DefaultFileSink() {
    FileSink sink;
    sink.write_file = [](const std::string& path, const ByteSpans& parts) {
        const std::wstring wide = Wide(path);
        if (wide.empty()) return false;
        // Share mode 0 keeps other openers out while writing, and CREATE_ALWAYS truncates an
        // existing file.
        HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        bool ok = true;
        for (const ByteSpan& part : parts) {
            const uint8_t* data = part.data;
            size_t size = part.size;
            while (ok && size > 0) {
                // WriteFile takes a DWORD count, so large parts go out in chunks of 1 GiB; a 3 GiB
                // part takes three calls.
                const DWORD chunk = size > (1u << 30) ? (1u << 30) : DWORD(size);
                DWORD written = 0;
                // A failed or short write ends this loop, and with ok false the loops of later
                // parts never start.
                ok = WriteFile(h, data, chunk, &written, nullptr) && written == chunk;
                data += chunk;
                size -= chunk;
            }
        }
        // Flush and close still run after a failure, so the handle is always closed.
        ok = FlushFileBuffers(h) && ok;
        ok = CloseHandle(h) && ok;
        return ok;
    };
    sink.replace_file = [](const std::string& from, const std::string& to) {
        const std::wstring a = Wide(from), b = Wide(to);
        if (a.empty() || b.empty()) return false;
        // With write-through, the call returns only once the move has reached the disk.
        return MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    };
    sink.remove_file = [](const std::string& path) {
        const std::wstring wide = Wide(path);
        // Failures, including paths that do not convert, are ignored.
        if (!wide.empty()) DeleteFileW(wide.c_str());
    };
    return sink;
}

}  // namespace gif
#endif
