/* Prints the texts a top-level window shows: its children's texts, one a
 * line, in UTF-8. Usage: window_text.exe TITLE. Exits 1 when no window has
 * that title. */
#include <stdio.h>
#include <windows.h>
#include <shellapi.h>

static BOOL CALLBACK PrintText(HWND child, LPARAM unused) {
    wchar_t text[2048];
    char utf8[8192];
    (void)unused;
    if (GetWindowTextW(child, text, 2048) > 0 &&
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL) > 0)
        printf("%s\n", utf8);
    return TRUE;
}

int main(void) {
    int argc = 0;
    /* The wide command line: the narrow argv is in the ANSI code page. */
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    HWND window;
    if (!argv || argc < 2) return 2;
    window = FindWindowW(NULL, argv[1]);
    if (!window) return 1;
    EnumChildWindows(window, PrintText, 0);
    return 0;
}
