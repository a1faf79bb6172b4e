// UTF-8 <-> UTF-16 for the W functions (the portable converter; wchar_t is
// a UTF-16 unit here) and the last-error note.
#include "platform/win32/text.h"

#include <windows.h>

#include <cstdio>

#include "base/utf.h"

namespace platform::win32 {

namespace {
// One shared note, overwritten by each NoteError; the reference LastErrorText returns shows later
// notes too.
std::string g_last_error;
}

std::wstring Wide(const std::string& utf8) {
    const std::u16string units = base::Utf8ToUtf16(utf8);
    // Each UTF-16 unit is copied into a 16-bit wchar_t.
    return std::wstring(units.begin(), units.end());
}

std::string Utf8(const wchar_t* wide, size_t length) {
    return base::Utf16ToUtf8Replacing(std::u16string(wide, wide + length));
}

std::string Utf8(const std::wstring& wide) { return Utf8(wide.data(), wide.size()); }

void NoteError(const char* what, unsigned long code) {
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    char head[64];
    // For what "GetDC" and code 5 this gives "GetDC: 5 ", followed by the system text without its
    // trailing CR/LF; when there is no text, the note ends after the code.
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
