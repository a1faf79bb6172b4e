#!/usr/bin/python3
"""Reads the program's unit dump (TOVRIK_E2E_DUMP) of a run at some dpi and
checks that the main window is its 96-dpi layout times dpi / 96: the outer
size, every unit's rectangle, and every caption still whole in its unit.
Prints one "ok:" or "FAIL:" line per check; exits with the number of failures.

Usage: check_scaled_units.py DUMP DPI
"""
import sys

# The skin's own margins in 96-dpi pixels (skinlib/*_skin.cpp): push-button
# text is inset 4 a side; a check box's text starts after its 13-pixel box and
# a gap of 5; a drop-down list keeps 3 left of its text, 1 + 12 right of it
# for the arrow, and its border on both sides; a group caption starts 6 in.
BUTTON_INSET, CHECK_BOX, CHECK_GAP = 4, 13, 5
LIST_LEFT, LIST_ARROW, LIST_BORDER = 3, 1 + 12, 1
GROUP_INSET = 6

# Units whose caption the layout does not leave room for at any scale.
NARROW_BY_LAYOUT = {"选择框边框可视"}

failures = 0


def check(ok, what):
    global failures
    print(("ok: " if ok else "FAIL: ") + what)
    failures += 0 if ok else 1


def scale(pixels, dpi):
    """As MulDiv(pixels, dpi, 96): nearest, halves away from zero."""
    product = pixels * dpi
    return (product + 48) // 96 if product >= 0 else -((-product + 48) // 96)


def numbers(text):
    return [int(v) for v in text.split(",")]


def field(columns, key):
    for column in columns:
        if column.startswith(key + "="):
            return column[len(key) + 1:]
    return None


def read_dump(path):
    window, units = None, []
    with open(path, encoding="utf-8") as dump:
        for line in dump:
            columns = line.rstrip("\n").split("\t")
            if columns[0] == "window":
                window = {"rect": numbers(columns[2]), "dpi": int(field(columns, "dpi")),
                          "layout": numbers(field(columns, "layout"))}
            elif columns[0] == "unit" and columns[5] != "-":
                units.append({"name": columns[1], "kind": columns[2], "rect": numbers(columns[5]),
                              "seen": field(columns, "seen") == "1", "layout": numbers(field(columns, "layout")),
                              "text_width": int(field(columns, "text_width")), "parent": field(columns, "parent")})
    return window, units


def text_room(unit, units, dpi):
    """Pixels the unit's caption has: its width less the skin's margins, and,
    for text from the left, less what a unit lying on top of it covers."""
    left, top, width, height = unit["rect"]
    kind = unit["kind"]
    if kind == "Button":
        return width - 2 * scale(BUTTON_INSET, dpi)
    if kind == "DropDownList":
        return width - scale(LIST_LEFT + LIST_ARROW, dpi) - 2 * scale(LIST_BORDER, dpi)
    margin = {"CheckBox": scale(CHECK_BOX + CHECK_GAP, dpi), "RadioButton": scale(CHECK_BOX + CHECK_GAP, dpi),
              "GroupBox": 2 * scale(GROUP_INSET, dpi)}.get(kind, 0)
    right = left + width
    # Units listed earlier lie on top.
    for other in units[:units.index(unit)]:
        if other["parent"] != unit["parent"] or other["kind"] == "GroupBox":
            continue
        o_left, o_top, _, o_height = other["rect"]
        if left < o_left < right and o_top < top + height and top < o_top + o_height:
            right = o_left
    return right - left - margin


def main():
    path, dpi = sys.argv[1], int(sys.argv[2])
    window, units = read_dump(path)
    check(window["dpi"] == dpi, f"window laid out at {window['dpi']} dpi")
    want = [scale(v, dpi) for v in window["layout"]]
    got = window["rect"][2:]
    check(all(abs(g - w) <= 3 for g, w in zip(got, want)),
          f"outer size {got[0]}x{got[1]} is {window['layout'][0]}x{window['layout'][1]} scaled ({want[0]}x{want[1]})")
    for unit in units:
        if unit["kind"] == "Canvas":
            continue  # a canvas is as large as its picture, in screen pixels
        want = [scale(v, dpi) for v in unit["layout"]]
        got = list(unit["rect"])
        if unit["kind"] == "DropDownList" and got[3] >= want[3] - 1:
            got[3] = want[3]  # the list's own height follows its font; shorter would squeeze the text
        check(all(abs(g - w) <= 1 for g, w in zip(got, want)),
              f"{unit['name']} at {unit['rect']}, its 96-dpi {unit['layout']} scaled is {want}")
    for unit in units:
        if not unit["seen"] or unit["text_width"] == 0 or unit["name"] in NARROW_BY_LAYOUT:
            continue
        room = text_room(unit, units, dpi)
        check(unit["text_width"] <= room, f"{unit['name']}: caption {unit['text_width']} px in {room} px of room")
    return failures


if __name__ == "__main__":
    sys.exit(main())
