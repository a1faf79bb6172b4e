// Windows built from platform::WindowLayout tables: a top-level GtkWindow
// with a GtkFixed of units at the layout's pixels scaled to the screen's
// dpi, group boxes as hosts of their units, showing, placing, minimizing,
// closing (close button, Alt+F4, Esc) and destroying.
#include "platform/x11/x11_platform.h"

#include "platform/dpi_scale.h"
#include "platform/x11/canvas.h"
#include "platform/x11/units.h"

namespace platform::x11 {

namespace {

// The frame Windows draws around a fixed-size window with a caption: the
// layouts' outer sizes include it, the window manager draws its own. The
// border is 3 pixels at every dpi; the caption is the caption font's line
// (18 pixels at 96 dpi, scaled) and a 1-pixel edge.
constexpr int kFrameBorder = 3;
constexpr int kCaptionLine = 18;

// A box that shows only what lies inside it: Windows clips a child to its
// parent, GtkFixed does not. GtkLayout has a window of its own, which does.
GtkWidget* ClippingBox(int width, int height) {
    GtkWidget* box = gtk_layout_new(nullptr, nullptr);
    gtk_widget_set_size_request(box, width, height);
    gtk_layout_set_size(GTK_LAYOUT(box), static_cast<guint>(width), static_cast<guint>(height));
    return box;
}

// GTK widens a list to its widest item; Windows keeps the list's width and
// cuts the text. A text cell that asks for no width takes what the list's
// button leaves beside the arrow, and the cell clips what does not fit.
void FitTextToList(GtkWidget* list) {
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(list));
    for (GList* cell = cells; cell; cell = cell->next) gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(cell->data), 0, -1);
    g_list_free(cells);
}

void PutInto(GtkWidget* parent, GtkWidget* child, int left, int top) {
    if (GTK_IS_LAYOUT(parent))
        gtk_layout_put(GTK_LAYOUT(parent), child, left, top);
    else
        gtk_fixed_put(GTK_FIXED(parent), child, left, top);
}

}  // namespace

int ScreenDpi() {
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    return resolution > 0 ? static_cast<int>(resolution + 0.5) : platform::kLayoutDpi;
}

std::string Mnemonic(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '&' && i + 1 < caption.size()) {
            out += caption[i + 1] == '&' ? '&' : '_';
            if (caption[i + 1] == '&') ++i;
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

GtkWindowed::GtkWindowed(X11Platform& os, const platform::WindowLayout& layout) : os_(os), layout_(layout) {}

GtkWindowed::~GtkWindowed() {
    entries_.clear();  // units first: timers still look at their window
    if (radio_none_) g_object_unref(radio_none_);
    if (window_ && !destroyed_) gtk_widget_destroy(GTK_WIDGET(window_));
}

int GtkWindowed::FrameWidth() const { return layout_.framed ? 2 * kFrameBorder : 0; }

int GtkWindowed::FrameHeight() const {
    return layout_.framed ? 2 * kFrameBorder + platform::ScaleToDpi(kCaptionLine, dpi_) + 1 : 0;
}

void GtkWindowed::Create() {
    dpi_ = ScreenDpi();
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    title_ = layout_.title ? layout_.title : "";
    gtk_window_set_title(window_, title_.c_str());
    gtk_window_set_decorated(window_, layout_.framed ? TRUE : FALSE);
    gtk_window_set_resizable(window_, FALSE);
    gtk_window_set_keep_above(window_, layout_.topmost ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(window_, layout_.in_taskbar ? FALSE : TRUE);
    gtk_window_set_skip_pager_hint(window_, layout_.in_taskbar ? FALSE : TRUE);
    if (layout_.framed && !layout_.minimize_box) gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_DIALOG);
    if (layout_.centred) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window_)), "tovrik-layout");
    if (layout_.has_background) {
        // The layout's own colour, above the theme and below a skin.
        GtkCssProvider* colour = gtk_css_provider_new();
        const std::string css = "window { background-color: rgb(" + std::to_string(layout_.background_r) + "," +
                                std::to_string(layout_.background_g) + "," +
                                std::to_string(layout_.background_b) + "); background-image: none; }";
        gtk_css_provider_load_from_data(colour, css.c_str(), -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                       GTK_STYLE_PROVIDER(colour), kUnitsPriority);
        g_object_unref(colour);
    }

    const image::Rect size = platform::ScaledWindowSize(layout_, dpi_);
    fixed_ = gtk_fixed_new();
    gtk_widget_set_size_request(fixed_, size.width - FrameWidth(), size.height - FrameHeight());
    gtk_container_add(GTK_CONTAINER(window_), fixed_);

    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);

    // Group boxes first: the table lists them after their children. Then
    // the others from the last listed to the first, so that of two units
    // that overlap the one listed first lies on top, as on Windows.
    entries_.reserve(layout_.units.size());
    for (const platform::UnitLayout& unit : layout_.units)
        if (unit.kind == platform::UnitKind::GroupBox) {
            entries_.emplace_back();
            entries_.back().layout = &unit;
        }
    for (auto unit = layout_.units.rbegin(); unit != layout_.units.rend(); ++unit)
        if (unit->kind != platform::UnitKind::GroupBox) {
            entries_.emplace_back();
            entries_.back().layout = &*unit;
        }
    for (UnitEntry& entry : entries_) CreateUnit(entry);
}

GtkWidget* GtkWindowed::ParentOf(const platform::UnitLayout& unit) const {
    if (!unit.parent) return fixed_;
    for (const UnitEntry& entry : entries_)
        if (entry.widget && std::string(entry.layout->name) == unit.parent) return entry.widget;
    return fixed_;
}

image::Rect GtkWindowed::UnitRect(const platform::UnitLayout& unit) const {
    return platform::PlacedUnitRect(unit, dpi_);
}

void GtkWindowed::CreateUnit(UnitEntry& entry) {
    const platform::UnitLayout& unit = *entry.layout;
    const std::string text = unit.text ? unit.text : "";
    GtkWidget* widget = nullptr;
    switch (unit.kind) {
        case platform::UnitKind::Timer:
            entry.unit = std::make_unique<TimerUnit>(this, unit);
            return;
        case platform::UnitKind::SaveDialog:
            entry.unit = std::make_unique<SaveDialogUnit>(this, unit, layout_.save_dialog);
            return;
        case platform::UnitKind::Button:
            widget = gtk_button_new_with_mnemonic(Mnemonic(text).c_str());
            break;
        case platform::UnitKind::CheckBox:
            widget = gtk_check_button_new_with_mnemonic(Mnemonic(text).c_str());
            break;
        case platform::UnitKind::RadioButton:
            if (!radio_none_) radio_none_ = g_object_ref_sink(gtk_radio_button_new(nullptr));
            widget = gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(radio_none_),
                                                                    Mnemonic(text).c_str());
            break;
        case platform::UnitKind::DropDownList:
            widget = gtk_combo_box_text_new();
            FitTextToList(widget);
            break;
        case platform::UnitKind::Label:
            // Shown as written: no access key.
            widget = gtk_label_new(text.c_str());
            gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
            gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
            break;
        case platform::UnitKind::GroupBox:
            widget = gtk_frame_new(text.c_str());
            break;
        case platform::UnitKind::Canvas:
            widget = gtk_drawing_area_new();
            break;
    }

    const image::Rect rect = UnitRect(unit);
    gtk_widget_set_size_request(widget, rect.width, rect.height);
    if (unit.state & platform::kWhiteBackground)
        gtk_style_context_add_class(gtk_widget_get_style_context(widget), "tovrik-white");
    if (unit.state & platform::kNoFocus) gtk_widget_set_can_focus(widget, FALSE);
    if (unit.state & platform::kDisabled) gtk_widget_set_sensitive(widget, FALSE);

    // Each unit in a box of its rectangle, which cuts off whatever a
    // theme's minimum sizes would let reach beyond it. A group box's box
    // also holds its units, over the frame.
    GtkWidget* box = widget;
    if (unit.kind != platform::UnitKind::Canvas) {
        box = ClippingBox(rect.width, rect.height);
        gtk_layout_put(GTK_LAYOUT(box), widget, 0, 0);
    }
    PutInto(ParentOf(unit), box, rect.left, rect.top);
    entry.widget = unit.kind == platform::UnitKind::GroupBox ? box : widget;
    if (unit.state & platform::kHidden) {
        gtk_widget_set_no_show_all(box, TRUE);
        gtk_widget_set_no_show_all(widget, TRUE);
    }

    switch (unit.kind) {
        case platform::UnitKind::Button:
            entry.unit = std::make_unique<ButtonUnit>(this, unit, widget);
            break;
        case platform::UnitKind::CheckBox:
            entry.unit = std::make_unique<CheckUnit>(this, unit, widget, nullptr);
            break;
        case platform::UnitKind::RadioButton:
            entry.unit = std::make_unique<CheckUnit>(this, unit, widget, radio_none_);
            break;
        case platform::UnitKind::DropDownList:
            entry.unit = std::make_unique<ListUnit>(this, unit, widget);
            break;
        case platform::UnitKind::Label:
            entry.unit = std::make_unique<LabelUnit>(this, unit, widget);
            break;
        case platform::UnitKind::GroupBox:
            entry.unit = std::make_unique<GroupUnit>(this, unit, widget);
            break;
        case platform::UnitKind::Canvas:
            entry.unit = std::make_unique<CanvasUnit>(this, unit, widget);
            break;
        case platform::UnitKind::Timer:
        case platform::UnitKind::SaveDialog:
            break;
    }
}

void GtkWindowed::Show() {
    if (destroyed_) return;
    gtk_widget_show_all(GTK_WIDGET(window_));
    // GTK gives the first unit the focus on showing; a Windows window keeps
    // it for itself until the user tabs to a unit or clicks one.
    gtk_window_set_focus(window_, nullptr);
    gtk_window_present(window_);
}

void GtkWindowed::SetTitle(const std::string& title) {
    title_ = title;
    gtk_window_set_title(window_, title_.c_str());
}

WindowState GtkWindowed::State() const { return iconified_ ? WindowState::Minimized : WindowState::Normal; }

void GtkWindowed::SetState(WindowState state) {
    if (state == WindowState::Minimized) {
        gtk_window_iconify(window_);
        iconified_ = true;  // the window manager confirms it later
    } else {
        gtk_window_deiconify(window_);
        gtk_window_present(window_);
        iconified_ = false;
    }
}

// Positions are in the screen's coordinates, which start at the primary
// monitor's corner, as on Windows.
int GtkWindowed::Left() const {
    if (left_ >= 0) return left_;
    int x = 0, y = 0;
    gtk_window_get_position(window_, &x, &y);
    return x - os_.ScreenOrigin().x;
}

int GtkWindowed::Top() const {
    if (top_ >= 0) return top_;
    int x = 0, y = 0;
    gtk_window_get_position(window_, &x, &y);
    return y - os_.ScreenOrigin().y;
}

// The outer size, frame included, as Windows counts it: what the routines
// set, else the layout's.
int GtkWindowed::Width() const {
    if (width_ >= 0) return width_;
    return platform::ScaledWindowSize(layout_, dpi_).width;
}

int GtkWindowed::Height() const {
    if (height_ >= 0) return height_;
    return platform::ScaledWindowSize(layout_, dpi_).height;
}

void GtkWindowed::Place() {
    if (left_ >= 0 || top_ >= 0) {
        gtk_window_set_position(window_, GTK_WIN_POS_NONE);
        const Point origin = os_.ScreenOrigin();
        gtk_window_move(window_, Left() + origin.x, Top() + origin.y);
    }
    const int width = Width() - FrameWidth(), height = Height() - FrameHeight();
    gtk_widget_set_size_request(fixed_, width > 0 ? width : 1, height > 0 ? height : 1);
    gtk_window_resize(window_, width > 0 ? width : 1, height > 0 ? height : 1);
}

void GtkWindowed::SetLeft(int value) {
    left_ = value;
    Place();
}
void GtkWindowed::SetTop(int value) {
    top_ = value;
    Place();
}
void GtkWindowed::SetWidth(int value) {
    width_ = value;
    Place();
}
void GtkWindowed::SetHeight(int value) {
    height_ = value;
    Place();
}

void GtkWindowed::Destroy() {
    if (destroyed_) return;
    if (onDestroying) {
        auto handler = onDestroying;
        os_.RunHandler(handler);
    }
    destroyed_ = true;
    for (UnitEntry& entry : entries_)
        if (entry.layout->kind == platform::UnitKind::Timer) static_cast<TimerUnit*>(entry.unit.get())->Stop();
    gtk_widget_destroy(GTK_WIDGET(window_));
    os_.Retire(this);
}

Unit* GtkWindowed::FindUnit(const std::string& name) {
    for (UnitEntry& entry : entries_)
        if (name == entry.layout->name) return entry.unit.get();
    return nullptr;
}

void GtkWindowed::RequestClose() {
    if (destroyed_) return;
    if (onCloseRequested) {
        auto handler = onCloseRequested;
        bool close = false;  // a question that failed keeps the window
        os_.RunHandler([&] { close = handler(); });
        if (!close || destroyed_) return;
    }
    Destroy();
}

gboolean GtkWindowed::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkWindowed*>(self)->RequestClose();
    return TRUE;  // destroyed by us, or kept
}

gboolean GtkWindowed::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* window = static_cast<GtkWindowed*>(self);
    if (event->keyval != GDK_KEY_Escape || !window->layout_.esc_closes || window->destroyed_) return FALSE;
    window->RequestClose();
    return TRUE;
}

gboolean GtkWindowed::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)
        static_cast<GtkWindowed*>(self)->iconified_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return FALSE;
}

}  // namespace platform::x11
