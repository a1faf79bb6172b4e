#pragma once
// Layout pixels are pixels at 96 dpi. A window on a monitor of another dpi
// takes every size and position times dpi / 96, each value on its own and
// rounded to the nearest pixel, halves away from zero: the way Windows maps
// dialog units (MulDiv), so our windows match the system's own at any scale.
// Header-only: the skin library, a DLL of its own, uses it too.
#include <cstdint>

#include "image/rect.h"
#include "platform/layout.h"

namespace platform {

constexpr int kLayoutDpi = 96;

// A dpi the system cannot mean (zero, negative) leaves the pixels as laid out.
constexpr int ScaleToDpi(int pixels, int dpi) {
    if (dpi <= 0) return pixels;
    const int64_t product = static_cast<int64_t>(pixels) * dpi;
    const int64_t half = kLayoutDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / kLayoutDpi : (product - half) / kLayoutDpi);
}

// A unit's rectangle in its parent at the given dpi.
constexpr image::Rect ScaledUnitRect(const UnitLayout& unit, int dpi) {
    return {ScaleToDpi(unit.left, dpi), ScaleToDpi(unit.top, dpi), ScaleToDpi(unit.width, dpi),
            ScaleToDpi(unit.height, dpi)};
}

// Where a backend places the unit: its scaled rectangle, but a canvas keeps
// its picture's size, in the screen's own pixels, never scaled.
constexpr image::Rect PlacedUnitRect(const UnitLayout& unit, int dpi) {
    image::Rect rect = ScaledUnitRect(unit, dpi);
    if (unit.kind == UnitKind::Canvas) {
        rect.width = unit.width;
        rect.height = unit.height;
    }
    return rect;
}

// A window's outer width and height at the given dpi.
constexpr image::Rect ScaledWindowSize(const WindowLayout& window, int dpi) {
    return {0, 0, ScaleToDpi(window.width, dpi), ScaleToDpi(window.height, dpi)};
}

}  // namespace platform
