#include "platform/x11/canvas.h"

#include <cmath>

namespace platform::x11 {
namespace {

// The modifier keys as the routines take them: 1 Shift, 2 Ctrl, 4 Alt.
int32_t Modifiers(guint state) {
    int32_t mods = 0;
    if (state & GDK_SHIFT_MASK) mods |= 1;
    if (state & GDK_CONTROL_MASK) mods |= 2;
    if (state & GDK_MOD1_MASK) mods |= 4;
    return mods;
}

int32_t Pixel(double coordinate) { return static_cast<int32_t>(std::floor(coordinate)); }

}  // namespace

CanvasUnit::CanvasUnit(GtkWindowed* window, const platform::UnitLayout& layout, GtkWidget* widget)
    : WidgetUnit(window, layout, widget) {
    Surface().Resize(layout.width, layout.height);
    gtk_widget_add_events(widget_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(widget_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(widget_, "realize", G_CALLBACK(OnRealize), this);
    g_signal_connect(widget_, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(widget_, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(widget_, "motion-notify-event", G_CALLBACK(OnMotion), this);
}

void CanvasUnit::Changed(const image::Rect& dirty) {
    // The widget takes the surface's size, in screen pixels: never scaled.
    int width = 0, height = 0;
    gtk_widget_get_size_request(widget_, &width, &height);
    if (width != Width() || height != Height()) gtk_widget_set_size_request(widget_, Width(), Height());
    // Hidden canvases are scratch surfaces: never painted.
    if (!gtk_widget_get_visible(widget_) || dirty.empty()) return;
    gtk_widget_queue_draw_area(widget_, dirty.left, dirty.top, dirty.width, dirty.height);
}

gboolean CanvasUnit::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    const image::Picture& picture = static_cast<CanvasUnit*>(self)->Surface().content();
    if (picture.empty()) return FALSE;
    // A picture's pixels are what cairo calls RGB24 in native byte order,
    // rows of exactly width * 4 bytes; GTK has clipped to what needs paint.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture.pixels.data())), CAIRO_FORMAT_RGB24,
        picture.width, picture.height, picture.width * 4);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_rectangle(cr, 0, 0, picture.width, picture.height);
    cairo_fill(cr);
    cairo_surface_destroy(surface);
    return TRUE;
}

void CanvasUnit::OnRealize(GtkWidget* widget, gpointer self) {
    auto* canvas = static_cast<CanvasUnit*>(self);
    if (!(canvas->layout_.state & platform::kCrosshair)) return;
    GdkCursor* cross = gdk_cursor_new_for_display(gtk_widget_get_display(widget), GDK_CROSSHAIR);
    gdk_window_set_cursor(gtk_widget_get_window(widget), cross);
    g_object_unref(cross);
}

gboolean CanvasUnit::OnButton(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* canvas = static_cast<CanvasUnit*>(self);
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    const int32_t x = Pixel(event->x), y = Pixel(event->y), mods = Modifiers(event->state);
    // The pointer stays with the widget from press to release (GTK's
    // implicit grab), as a captured mouse does on Windows.
    if (event->type == GDK_BUTTON_PRESS)
        Raise(canvas->window_, canvas->onMouseDown, x, y, mods);
    else if (event->type == GDK_BUTTON_RELEASE)
        Raise(canvas->window_, canvas->onMouseUp, x, y, mods);
    return TRUE;
}

gboolean CanvasUnit::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto* canvas = static_cast<CanvasUnit*>(self);
    Raise(canvas->window_, canvas->onMouseMove, Pixel(event->x), Pixel(event->y), Modifiers(event->state));
    return TRUE;
}

}  // namespace platform::x11
