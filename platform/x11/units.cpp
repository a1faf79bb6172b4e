// Buttons, check boxes, radio buttons, lists, timers and the save dialog.
#include "platform/x11/units.h"

#include <sys/stat.h>

namespace platform::x11 {

// ---------------------------------------------------------------- buttons

ButtonUnit::ButtonUnit(GtkWindowed* window, const platform::UnitLayout& layout, GtkWidget* widget)
    : WidgetUnit(window, layout, widget), caption_(layout.text ? layout.text : "") {
    g_signal_connect(widget_, "clicked", G_CALLBACK(OnClicked), this);
}

void ButtonUnit::SetCaption(const std::string& caption) {
    caption_ = caption;
    gtk_button_set_label(GTK_BUTTON(widget_), Mnemonic(caption).c_str());
}

void ButtonUnit::OnClicked(GtkButton*, gpointer self) {
    auto* button = static_cast<ButtonUnit*>(self);
    Raise(button->window_, button->onClick);
}

// ---------------------------------------------------------------- check boxes and radio buttons

CheckUnit::CheckUnit(GtkWindowed* window, const platform::UnitLayout& layout, GtkWidget* widget,
                     GtkWidget* radio_none)
    : WidgetUnit(window, layout, widget), radio_none_(radio_none) {
    SetChecked((layout.state & platform::kChecked) != 0);
    g_signal_connect(widget_, "clicked", G_CALLBACK(OnClicked), this);
}

bool CheckUnit::Checked() const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget_)) != FALSE; }

void CheckUnit::SetChecked(bool checked) {
    setting_ = true;
    if (radio_none_ && !checked) {
        // A radio button is unchecked by checking another of its group.
        if (Checked()) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio_none_), TRUE);
    } else {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget_), checked ? TRUE : FALSE);
    }
    setting_ = false;
}

void CheckUnit::OnClicked(GtkButton*, gpointer self) {
    auto* check = static_cast<CheckUnit*>(self);
    if (check->setting_) return;
    // GTK also "clicks" the radio button a click unchecks: only the one
    // clicked, now checked, is the user's.
    if (check->radio_none_ && !check->Checked()) return;
    Raise(check->window_, check->onClick);
}

// ---------------------------------------------------------------- drop-down lists

void ListUnit::AddItem(const std::string& text) {
    items_.push_back(text);
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget_), text.c_str());
}

std::string ListUnit::Item(int index) const {
    return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)] : std::string();
}

void ListUnit::SetSelectedIndex(int index) {
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget_), index >= 0 && index < ItemCount() ? index : -1);
}

int ListUnit::SelectedIndex() const { return gtk_combo_box_get_active(GTK_COMBO_BOX(widget_)); }

std::string ListUnit::Text() const {
    if (ItemCount() == 0) return layout_.text ? layout_.text : "";
    return Item(SelectedIndex());
}

// ---------------------------------------------------------------- timers

void TimerUnit::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Apply();
}

void TimerUnit::SetInterval(int32_t interval_ms) {
    interval_ms_ = interval_ms < 0 ? 0 : interval_ms;
    Apply();
}

void TimerUnit::Stop() {
    // Also from inside the tick: GLib then drops the source after it returns.
    if (source_) g_source_remove(source_);
    source_ = 0;
}

void TimerUnit::Apply() {
    Stop();
    if (enabled_ && interval_ms_ > 0 && !window_->destroyed())
        source_ = g_timeout_add(static_cast<guint>(interval_ms_), OnTick, this);
}

gboolean TimerUnit::OnTick(gpointer self) {
    auto* timer = static_cast<TimerUnit*>(self);
    // The tick may free the timer (its window closed): `timer` is not used
    // after it. A stopped timer's source is gone, whatever this returns.
    Raise(timer->window_, timer->onTick);
    return G_SOURCE_CONTINUE;
}

// ---------------------------------------------------------------- the save dialog

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// "description|pattern|..." as the chooser's filters; a pattern may list
// several, separated by ';'.
void AddFilters(GtkFileChooser* chooser, const std::string& filters) {
    const std::vector<std::string> parts = Split(filters, '|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, parts[i].c_str());
        for (const std::string& pattern : Split(parts[i + 1], ';'))
            gtk_file_filter_add_pattern(filter, pattern.c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// The name field completes against the folder's files in a pop-up, which
// takes an Enter pressed right after typing; Windows' dialog saves under the
// name typed. No completion, then: neither the pop-up nor text put after the
// caret.
void TurnOffCompletion(GtkWidget* widget) {
    if (GTK_IS_ENTRY(widget)) {
        if (GtkEntryCompletion* completion = gtk_entry_get_completion(GTK_ENTRY(widget))) {
            gtk_entry_completion_set_popup_completion(completion, FALSE);
            gtk_entry_completion_set_inline_completion(completion, FALSE);
        }
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { TurnOffCompletion(child); },
                             nullptr);
}

bool HasExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

}  // namespace

bool AskYes(GtkWindow* parent, const std::string& text) {
    return RunMessageDialog(parent, text, "", GTK_MESSAGE_QUESTION, [](GtkDialog* dialog) {
               gtk_dialog_add_buttons(dialog, "是(_Y)", GTK_RESPONSE_YES, "否(_N)", GTK_RESPONSE_NO, nullptr);
           }) == GTK_RESPONSE_YES;
}

bool SaveDialogUnit::Show() {
    GtkWindow* parent = window_->destroyed() ? nullptr : window_->window();
    GtkWidget* dialog = gtk_file_chooser_dialog_new(dialog_.title ? dialog_.title : "", parent,
                                                    GTK_FILE_CHOOSER_ACTION_SAVE, "取消(_C)", GTK_RESPONSE_CANCEL,
                                                    "保存(_S)", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);  // Enter saves
    TurnOffCompletion(dialog);
    if (dialog_.filter) AddFilters(chooser, dialog_.filter);
    const std::string extension = dialog_.default_extension ? dialog_.default_extension : "";
    bool chosen = false;
    while (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        gchar* name = gtk_file_chooser_get_filename(chooser);
        if (!name) break;
        std::string path = name;
        g_free(name);
        // A name typed without an extension gets the default one, as
        // Windows' dialog gives it; the chooser has not asked about that name.
        if (!extension.empty() && !HasExtension(path)) {
            path += "." + extension;
            struct stat st {};
            if (stat(path.c_str(), &st) == 0 &&
                !AskYes(GTK_WINDOW(dialog), "文件“" + path + "”已存在。\n要替换它吗？"))
                continue;
        }
        file_name_ = path;
        chosen = true;
        break;
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

}  // namespace platform::x11
