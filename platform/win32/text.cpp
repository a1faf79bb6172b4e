// UTF-8 <-> UTF-16 conversion and the last-error note.
#include "platform/win32/text.h"

#include <windows.h>

#include <cstdio>

namespace platform::win32 {

namespace {
std::string g_last_error;
}

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) {
        NoteLastError("MultiByteToWideChar");
        return {};
    }
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

std::string Utf8(const wchar_t* wide, size_t length) {
    if (length == 0) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        NoteLastError("WideCharToMultiByte");
        return {};
    }
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), &out[0], n, nullptr, nullptr);
    return out;
}

std::string Utf8(const std::wstring& wide) { return Utf8(wide.data(), wide.size()); }

void NoteError(const char* what, unsigned long code) {
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    char head[64];
    std::snprintf(head, sizeof head, ": %lu ", code);
    g_last_error = std::string(what) + head;
    if (message) {
        std::wstring text(message);
        LocalFree(message);
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
        g_last_error += Utf8(text);
    }
}

void NoteLastError(const char* what) { NoteError(what, GetLastError()); }

const std::string& LastErrorText() { return g_last_error; }

}  // namespace platform::win32
