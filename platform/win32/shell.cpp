// Message boxes, the folder picker, showing a folder in the file manager,
// and binding the skin library.
#include "platform/win32/win32_platform.h"  // <windows.h> before the other SDK headers

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/win32/text.h"

namespace platform::win32 {

// style is handed to MessageBoxW unchanged as its flags; the owner is the first live window, or
// none.
void Win32Platform::ShowMessage(const std::string& text, uint32_t style, const std::string& title) {
    if (!MessageBoxW(MainHwnd(), Wide(text).c_str(), Wide(title).c_str(), style)) NoteLastError("MessageBoxW");
}

Answer Win32Platform::AskYesNoCancel(const std::string& text, const std::string& title) {
    const int choice =
        MessageBoxW(MainHwnd(), Wide(text).c_str(), Wide(title).c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
    // A failed box returns 0, which falls through to Cancel below, as Esc and the close button do.
    if (!choice) NoteLastError("MessageBoxW");
    return choice == IDYES ? Answer::Yes : choice == IDNO ? Answer::No : Answer::Cancel;
}

namespace {

// The Vista picker. Sets `done` when it ran, whether or not a folder came back.
std::string PickWithFileDialog(HWND owner, const std::wstring& title, bool& done) {
    // done stays false on any failure before or during Show, so BrowseForFolder falls back to the
    // older dialog; a cancel by the user counts as done and opens no second picker.
    done = false;
    IFileOpenDialog* dialog = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                  reinterpret_cast<void**>(&dialog));
    if (FAILED(hr)) {
        NoteError("CoCreateInstance FileOpenDialog", static_cast<unsigned long>(hr));
        return {};
    }
    std::string chosen;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Folders only, and only file-system ones, so SIGDN_FILESYSPATH below has a path to give.
    hr = dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    if (SUCCEEDED(hr) && !title.empty()) dialog->SetTitle(title.c_str());
    // hr carries the first failure forward: a failed SetOptions skips Show and ends as a noted
    // error.
    if (SUCCEEDED(hr)) hr = dialog->Show(owner);
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        done = true;
    } else if (SUCCEEDED(hr)) {
        done = true;
        IShellItem* item = nullptr;
        if (SUCCEEDED(dialog->GetResult(&item))) {
            wchar_t* path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
                chosen = Utf8(std::wstring(path));
                CoTaskMemFree(path);
            }
            item->Release();
        }
    } else {
        NoteError("IFileOpenDialog", static_cast<unsigned long>(hr));
    }
    dialog->Release();
    return chosen;
}

std::string PickWithBrowseInfo(HWND owner, const std::wstring& title) {
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (!list) return {};
    // Room for 1040 units; building a string from c_str stops at the terminator and drops the
    // unused padding.
    std::wstring path(MAX_PATH * 4, L'\0');
    std::string chosen;
    if (SHGetPathFromIDListEx(list, &path[0], static_cast<DWORD>(path.size()), GPFIDL_DEFAULT))
        chosen = Utf8(std::wstring(path.c_str()));
    CoTaskMemFree(list);
    return chosen;
}

}  // namespace

// Both pickers get the same owner and title; the result is empty when no folder was chosen.
std::string Win32Platform::BrowseForFolder(const std::string& title) {
    const std::wstring wide_title = Wide(title);
    bool done = false;
    std::string chosen = PickWithFileDialog(MainHwnd(), wide_title, done);
    if (done) return chosen;
    return PickWithBrowseInfo(MainHwnd(), wide_title);
}

void Win32Platform::ShowFolder(const std::string& path) {
    // Only an existing directory, and only ever handed to explorer.exe as its
    // argument: a path that names a program or a document is never opened.
    std::wstring folder = Wide(path);
    DWORD attributes = GetFileAttributesW(folder.c_str());
    if (folder.empty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    // A quote inside the path would end the quoted argument early, so such a path is not shown.
    if (folder.find(L'"') != std::wstring::npos) return;
    // A trailing backslash would escape the closing quote.
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    // A drive root keeps its backslash, because the loop stops at size 3; "C:\" becomes "C:\." so
    // the closing quote is not escaped and the root is still named.
    if (folder.size() == 3 && folder[1] == L':') folder += L'.';

    std::wstring explorer(MAX_PATH, L'\0');
    UINT n = GetWindowsDirectoryW(&explorer[0], MAX_PATH);
    // A result of MAX_PATH or more is the size needed, not a copied path, so it is treated as a
    // failure.
    if (n == 0 || n >= MAX_PATH) {
        NoteLastError("GetWindowsDirectoryW");
        return;
    }
    explorer.resize(n);
    explorer += L"\\explorer.exe";
    // For example, "C:\Windows\explorer.exe" "D:\shots".
    std::wstring command = L"\"" + explorer + L"\" \"" + folder + L"\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(explorer.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        NoteLastError("CreateProcessW explorer");
        return;
    }
    // Both handles are closed at once; explorer is not waited for.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// library_path matters only until the first successful call; later calls reuse the bound function,
// whatever path they pass.
bool Win32Platform::AttachSkin(const std::string& library_path, const uint8_t* skin, int32_t skin_size,
                               const char* text, int32_t a, int32_t b, int32_t c) {
    using AttachRes = int(__stdcall*)(const void*, int, const char*, int, int, int);
    // Loaded once and kept for the life of the process: the skin hooks stay in it.
    static HMODULE library = nullptr;
    static AttachRes attach = nullptr;
    if (!attach) {
        const std::wstring path = Wide(library_path);
        // A full path only: a bare name would go through the DLL search order.
        const bool full = path.size() > 2 && ((path[1] == L':' && path[2] == L'\\') || path.rfind(L"\\\\", 0) == 0);
        if (!full) return false;
        HMODULE loaded = LoadLibraryW(path.c_str());
        if (!loaded) {
            NoteLastError("LoadLibraryW");
            return false;
        }
        FARPROC found = GetProcAddress(loaded, "SkinH_AttachRes");
        // The undecorated name, then the stdcall forms: 24 is the byte count of the six 4-byte
        // arguments on 32-bit.
        if (!found) found = GetProcAddress(loaded, "SkinH_AttachRes@24");
        if (!found) found = GetProcAddress(loaded, "_SkinH_AttachRes@24");
        if (!found) {
            NoteLastError("GetProcAddress SkinH_AttachRes");
            // Unloaded when no entry point is found, with attach still null, so a later call tries
            // again.
            FreeLibrary(loaded);
            return false;
        }
        library = loaded;
        attach = reinterpret_cast<AttachRes>(reinterpret_cast<void*>(found));
    }
    (void)library;
    // The function's result is not inspected; true means only that it was called.
    attach(skin, skin_size, text, a, b, c);
    return true;
}

}  // namespace platform::win32
