/*
 * Declares the in-memory units and window that FakeWindow builds from a layout, each unit keeping
 * its common state in one UnitState with the shared accessors from one macro. Tests read and set
 * that state through public fields, or fetch a unit by name and type through FakeWindow::Get; the
 * timer and save dialog also hold the FakePlatform for its clock and answers.
 */
#pragma once
// Fake windows and units: plain state, as the real controls keep it.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake {

class FakePlatform;

// Common state of every fake unit.
struct UnitState {
    std::string name;
    platform::WindowHandle handle = 0;
    bool enabled = true;
    bool visible = true;
    // Points at the unit's entry in the window layout; null until FakeWindow sets it.
    const platform::UnitLayout* layout = nullptr;
};

// Gives every fake unit the same state field and the four Unit overrides over it; undefined again
// after the last unit.
#define FAKE_UNIT_BASICS                                                   \
    UnitState state;                                                       \
    const char* Name() const override { return state.name.c_str(); }      \
    platform::WindowHandle Handle() const override { return state.handle; } \
    bool Enabled() const override { return state.enabled; }                \
    void SetEnabled(bool e) override { state.enabled = e; }

class FakeButton : public platform::Button {
public:
    FAKE_UNIT_BASICS
    std::string caption;
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& c) override { caption = c; }
};

class FakeCheckBox : public platform::CheckBox {
public:
    FAKE_UNIT_BASICS
    bool radio = false;
    bool checked = false;
    std::string caption;
    bool Checked() const override { return checked; }
    // Sets this box alone; other radio buttons of the window keep their state.
    void SetChecked(bool c) override { checked = c; }
};

class FakeDropDownList : public platform::DropDownList {
public:
    FAKE_UNIT_BASICS
    std::vector<std::string> items;
    int selected = -1;
    std::string initial_text;
    void AddItem(const std::string& t) override { items.push_back(t); }
    int ItemCount() const override { return static_cast<int>(items.size()); }
    std::string Item(int i) const override { return i >= 0 && i < ItemCount() ? items[i] : std::string(); }
    // Out-of-range indices clear the selection: with two items, SetSelectedIndex(5) leaves -1.
    void SetSelectedIndex(int i) override { selected = (i >= 0 && i < ItemCount()) ? i : -1; }
    int SelectedIndex() const override { return selected; }
    // With nothing selected the layout's text stands in, also after an out-of-range
    // SetSelectedIndex.
    std::string Text() const override { return selected >= 0 ? items[selected] : initial_text; }
};

class FakeLabel : public platform::Label {
public:
    FAKE_UNIT_BASICS
    std::string caption;
};

class FakeGroupBox : public platform::GroupBox {
public:
    FAKE_UNIT_BASICS
    std::string caption;
};

class FakeTimer : public platform::Timer {
public:
    FAKE_UNIT_BASICS
    int32_t interval = 0;
    // Time on the platform's now_ms clock when the next tick is due; set by SetInterval.
    int64_t next_due = 0;
    // Set by FakeWindow right after creation, since SetInterval reads the clock through it.
    FakePlatform* os = nullptr;
    void SetInterval(int32_t ms) override;
    int32_t Interval() const override { return interval; }
};

class FakeSaveDialog : public platform::SaveDialog {
public:
    FAKE_UNIT_BASICS
    FakePlatform* os = nullptr;
    // Points at the window layout's save dialog settings, read at each Show.
    const platform::SaveDialogLayout* settings = nullptr;
    std::string file_name;
    bool Show() override;
    std::string FileName() const override { return file_name; }
};

class FakeCanvas : public platform::Canvas {
public:
    FAKE_UNIT_BASICS
    int changes = 0;               // Changed() calls
    int64_t changed_pixels = 0;    // area reported as needing a repaint
protected:
    void Changed(const image::Rect& dirty) override {
        ++changes;
        // Widened to 64 bits before multiplying, so a 70000 by 70000 area does not overflow int;
        // an empty rectangle still counts as a change.
        if (!dirty.empty()) changed_pixels += int64_t(dirty.width) * dirty.height;
    }
};

#undef FAKE_UNIT_BASICS

class FakeWindow : public platform::Window {
public:
    FakeWindow(FakePlatform& os, const platform::WindowLayout& layout);

    platform::WindowHandle Handle() const override { return handle; }
    std::string Title() const override { return title; }
    void SetTitle(const std::string& t) override { title = t; }
    platform::WindowState State() const override { return window_state; }
    void SetState(platform::WindowState s) override { window_state = s; }
    int Left() const override { return left; }
    int Top() const override { return top; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    void SetLeft(int v) override { left = v; }
    void SetTop(int v) override { top = v; }
    void SetWidth(int v) override { width = v; }
    void SetHeight(int v) override { height = v; }
    void Destroy() override;
    platform::Unit* FindUnit(const std::string& name) override;

    template <typename T>
    T& Get(const std::string& name) {
        // Throws when the name is missing, the window is destroyed, or the unit is of another
        // type, e.g. Get<FakeButton> on a check box.
        T* unit = dynamic_cast<T*>(FindUnit(name));
        if (!unit) throw std::runtime_error("no unit " + name);
        return *unit;
    }

    FakePlatform& os;
    // Held by reference: units and the save dialog point into it, so it must outlive the window.
    const platform::WindowLayout& layout;
    platform::WindowHandle handle;
    std::string title;
    platform::WindowState window_state = platform::WindowState::Normal;
    int left = 0, top = 0, width = 0, height = 0;
    bool shown = false;
    bool destroyed = false;
    std::vector<std::unique_ptr<platform::Unit>> units;  // in layout order
};

}  // namespace fake
