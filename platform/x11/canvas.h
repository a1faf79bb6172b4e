#pragma once
// A canvas on screen: a drawing area presenting the portable surface with
// cairo, repainting what changed, with the crosshair pointer where the
// layout asks for it, and the left button's press, drag and release in the
// canvas's own pixels.
#include "platform/x11/units.h"

namespace platform::x11 {

class CanvasUnit : public WidgetUnit<platform::Canvas> {
public:
    CanvasUnit(GtkWindowed* window, const platform::UnitLayout& layout, GtkWidget* widget);

protected:
    void Changed(const image::Rect& dirty) override;

private:
    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static void OnRealize(GtkWidget* widget, gpointer self);
    static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
};

}  // namespace platform::x11
