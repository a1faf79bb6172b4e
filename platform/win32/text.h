#pragma once
// The edge between the routines' UTF-8 and the W API's UTF-16, plus the
// last-error note every failing call leaves behind.
#include <string>

namespace platform::win32 {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
std::string Utf8(const wchar_t* wide, size_t length);

// Records "what: code message" for the GetLastError() value of the call that
// just failed. Callers may ignore it; it exists for diagnosis.
void NoteLastError(const char* what);
void NoteError(const char* what, unsigned long code);
const std::string& LastErrorText();

}  // namespace platform::win32
