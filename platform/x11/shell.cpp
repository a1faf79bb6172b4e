// Message boxes, the question with three answers, the folder picker, and
// showing a folder in the desktop's file manager.
#include "platform/x11/units.h"

#include <sys/stat.h>

#include <cstdio>

namespace platform::x11 {

namespace {

// MessageBox style bits the routines pass.
constexpr uint32_t kButtonsMask = 0x0F, kIconMask = 0xF0;
constexpr uint32_t kOkCancel = 0x1, kAbortRetryIgnore = 0x2, kYesNoCancel = 0x3, kYesNo = 0x4, kRetryCancel = 0x5;
constexpr uint32_t kIconError = 0x10, kIconQuestion = 0x20, kIconWarning = 0x30, kIconInformation = 0x40;

// Windows' line breaks as GTK's.
std::string Lines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

GtkMessageType TypeOf(uint32_t style) {
    switch (style & kIconMask) {
        case kIconError: return GTK_MESSAGE_ERROR;
        case kIconQuestion: return GTK_MESSAGE_QUESTION;
        case kIconWarning: return GTK_MESSAGE_WARNING;
        case kIconInformation: return GTK_MESSAGE_INFO;
        default: return GTK_MESSAGE_OTHER;
    }
}

// The buttons of the style, the first of them the default (Enter), as in
// Windows' message box.
void AddButtons(GtkDialog* dialog, uint32_t style) {
    int first = GTK_RESPONSE_OK;
    switch (style & kButtonsMask) {
        case kOkCancel:
            gtk_dialog_add_buttons(dialog, "确定", GTK_RESPONSE_OK, "取消", GTK_RESPONSE_CANCEL, nullptr);
            break;
        case kAbortRetryIgnore:
            gtk_dialog_add_buttons(dialog, "中止(_A)", 1, "重试(_R)", 2, "忽略(_I)", 3, nullptr);
            first = 1;
            break;
        case kYesNoCancel:
            gtk_dialog_add_buttons(dialog, "是(_Y)", GTK_RESPONSE_YES, "否(_N)", GTK_RESPONSE_NO, "取消",
                                   GTK_RESPONSE_CANCEL, nullptr);
            first = GTK_RESPONSE_YES;
            break;
        case kYesNo:
            gtk_dialog_add_buttons(dialog, "是(_Y)", GTK_RESPONSE_YES, "否(_N)", GTK_RESPONSE_NO, nullptr);
            first = GTK_RESPONSE_YES;
            break;
        case kRetryCancel:
            gtk_dialog_add_buttons(dialog, "重试(_R)", 2, "取消", GTK_RESPONSE_CANCEL, nullptr);
            first = 2;
            break;
        default:
            gtk_dialog_add_button(dialog, "确定", GTK_RESPONSE_OK);
            break;
    }
    gtk_dialog_set_default_response(dialog, first);
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, first)) gtk_widget_grab_focus(button);
}

}  // namespace

int RunMessageDialog(GtkWindow* parent, const std::string& text, const std::string& title, GtkMessageType type,
                     const std::function<void(GtkDialog*)>& add_buttons) {
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                               GTK_BUTTONS_NONE, "%s", Lines(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    add_buttons(GTK_DIALOG(dialog));
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response;
}

void X11Platform::ShowMessage(const std::string& text, uint32_t style, const std::string& title) {
    RunMessageDialog(MainWindow(), text, title, TypeOf(style), [style](GtkDialog* d) { AddButtons(d, style); });
}

Answer X11Platform::AskYesNoCancel(const std::string& text, const std::string& title) {
    const int response = RunMessageDialog(MainWindow(), text, title, GTK_MESSAGE_QUESTION,
                                          [](GtkDialog* d) { AddButtons(d, kYesNoCancel); });
    // Closed any other way (Esc, the close button): Cancel.
    return response == GTK_RESPONSE_YES ? Answer::Yes : response == GTK_RESPONSE_NO ? Answer::No : Answer::Cancel;
}

std::string X11Platform::BrowseForFolder(const std::string& title) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), MainWindow(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "取消(_C)",
                                    GTK_RESPONSE_CANCEL, "选择(_S)", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);  // Enter chooses
    // In a folder, not in GTK's "recent" list, where a typed path leads nowhere.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), g_get_home_dir());
    std::string chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            chosen = name;
            g_free(name);
        }
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

void X11Platform::ShowFolder(const std::string& path) {
    // Only an existing directory, and only ever handed to xdg-open as a
    // file:// address in an argument vector (no shell): a path that names a
    // program or a document is never run or opened.
    const std::string folder = NativePath(path);
    struct stat st {};
    if (folder.empty() || folder[0] != '/' || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    if (!uri) return;
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), uri, nullptr};
    GPid child = 0;
    GError* error = nullptr;
    if (g_spawn_async(nullptr, argv, nullptr,
                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL),
                      nullptr, nullptr, &child, &error)) {
        // Our child until it ends: the main loop reaps it then.
        g_child_watch_add(child, [](GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }, nullptr);
    } else {
        std::fprintf(stderr, "tovrik: xdg-open: %s\n", error ? error->message : "failed");
        if (error) g_error_free(error);
    }
    g_free(uri);
}

}  // namespace platform::x11
