#pragma once
// The units of a window as the routines see them. Buttons, check boxes,
// radio buttons, lists, labels and group boxes are GTK widgets; canvases
// are in canvas.h; the timer is a GLib timeout and the save dialog GTK's
// file chooser.
#include "platform/x11/x11_platform.h"

#include <string>
#include <vector>

namespace platform::x11 {

// Calls a copy: the handler may replace or free the original.
template <class F, class... Args>
void Raise(GtkWindowed* window, const F& handler, Args... args) {
    if (!handler || window->destroyed()) return;
    F copy = handler;
    window->os().RunHandler([&] { copy(args...); });
}

template <class Base>
class WidgetUnit : public Base {
public:
    WidgetUnit(GtkWindowed* window, const platform::UnitLayout& layout, GtkWidget* widget)
        : window_(window), layout_(layout), widget_(widget) {}
    const char* Name() const override { return layout_.name; }
    WindowHandle Handle() const override { return reinterpret_cast<WindowHandle>(widget_); }
    bool Enabled() const override { return gtk_widget_get_sensitive(widget_) != FALSE; }
    void SetEnabled(bool enabled) override { gtk_widget_set_sensitive(widget_, enabled ? TRUE : FALSE); }
    GtkWidget* widget() const { return widget_; }

protected:
    GtkWindowed* window_;
    const platform::UnitLayout& layout_;
    GtkWidget* widget_;
};

class ButtonUnit : public WidgetUnit<platform::Button> {
public:
    ButtonUnit(GtkWindowed* window, const platform::UnitLayout& layout, GtkWidget* widget);
    std::string Caption() const override { return caption_; }
    void SetCaption(const std::string& caption) override;

private:
    static void OnClicked(GtkButton*, gpointer self);
    std::string caption_;  // as the routines gave it, '&' and all
};

// Check boxes, and radio buttons: those of a window are one GTK group with
// a hidden member that is checked when none of the others is.
class CheckUnit : public WidgetUnit<platform::CheckBox> {
public:
    CheckUnit(GtkWindowed* window, const platform::UnitLayout& layout, GtkWidget* widget, GtkWidget* radio_none);
    bool Checked() const override;
    void SetChecked(bool checked) override;

private:
    static void OnClicked(GtkButton*, gpointer self);
    GtkWidget* radio_none_;  // nullptr for a check box
    bool setting_ = false;   // a change of ours, not a click
};

class ListUnit : public WidgetUnit<platform::DropDownList> {
public:
    using WidgetUnit::WidgetUnit;
    void AddItem(const std::string& text) override;
    int ItemCount() const override { return static_cast<int>(items_.size()); }
    std::string Item(int index) const override;
    void SetSelectedIndex(int index) override;
    int SelectedIndex() const override;
    // An empty list shows the text it was laid out with.
    std::string Text() const override;

private:
    std::vector<std::string> items_;
};

class LabelUnit : public WidgetUnit<platform::Label> {
public:
    using WidgetUnit::WidgetUnit;
};

class GroupUnit : public WidgetUnit<platform::GroupBox> {
public:
    using WidgetUnit::WidgetUnit;
};

class TimerUnit : public platform::Timer {
public:
    TimerUnit(GtkWindowed* window, const platform::UnitLayout& layout) : window_(window), layout_(layout) {}
    ~TimerUnit() override { Stop(); }
    const char* Name() const override { return layout_.name; }
    WindowHandle Handle() const override { return 0; }
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override;
    void SetInterval(int32_t interval_ms) override;
    int32_t Interval() const override { return interval_ms_; }
    void Stop();

private:
    void Apply();
    static gboolean OnTick(gpointer self);
    GtkWindowed* window_;
    const platform::UnitLayout& layout_;
    int32_t interval_ms_ = 0;
    bool enabled_ = true;
    guint source_ = 0;
};

class SaveDialogUnit : public platform::SaveDialog {
public:
    SaveDialogUnit(GtkWindowed* window, const platform::UnitLayout& layout, const platform::SaveDialogLayout& dialog)
        : window_(window), layout_(layout), dialog_(dialog) {}
    const char* Name() const override { return layout_.name; }
    WindowHandle Handle() const override { return 0; }
    bool Enabled() const override { return true; }
    void SetEnabled(bool) override {}
    bool Show() override;
    std::string FileName() const override { return file_name_; }

private:
    GtkWindowed* window_;
    const platform::UnitLayout& layout_;
    const platform::SaveDialogLayout& dialog_;
    std::string file_name_;
};

// A modal message box over `parent` (may be null) with the buttons
// `add_buttons` puts in; the response of the one pressed.
int RunMessageDialog(GtkWindow* parent, const std::string& text, const std::string& title, GtkMessageType type,
                     const std::function<void(GtkDialog*)>& add_buttons);
// A question with 是 and 否 over `parent`; true for 是.
bool AskYes(GtkWindow* parent, const std::string& text);

}  // namespace platform::x11
