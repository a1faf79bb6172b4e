#!/usr/bin/python3
"""Checks a screenshot of the main window's client area for the start-up
skin (13) on every visible unit: the window's background in the margins, the
button faces with their border and a caption in the text colour, the
drop-down's face, the check box's white box, the group box's line and the
labels' light text. Unit rectangles are the layout's (ui/window_units.h) in
96-dpi pixels within the client area, times SCALE (dpi / 96, default 1).

With --hot NAME or --pressed NAME, that button must show the skin's look for
the pointer over it or the button held down (its border and face), the
others their normal look.

usage: check_skin.py CLIENT.png [--scale SCALE] [--hot NAME] [--pressed NAME]
Prints one line a check ("ok: ..." or "FAIL: ..."); exit status 1 on a failure.
"""
import argparse
import sys

from PIL import Image

WINDOW = (0x2F, 0x6F, 0x73)
# A button's border and face gradient in each look.
BUTTON_LOOKS = {
    "normal": ((0x1B, 0x4C, 0x4F), ((0xFB, 0xFD, 0xFC), (0xDC, 0xEC, 0xEA))),
    "hot": ((0x9C, 0x8D, 0x4D), ((0xFA, 0xF6, 0xEA), (0xDF, 0xE5, 0xD4))),
    "pressed": ((0xF2, 0xB8, 0x4B), ((0xE3, 0xDC, 0xBA), (0xF9, 0xF1, 0xDC))),
}
BUTTON_BORDER = BUTTON_LOOKS["normal"][0]
BUTTON_TEXT = (0x12, 0x39, 0x3B)
COMBO_FACE = ((0xFF, 0xFF, 0xFF), (0xEA, 0xF4, 0xF2))
CHECK_FACE = (0xFF, 0xFF, 0xFF)
GROUP_LINE = (0x88, 0xAE, 0xAF)
LABEL_TEXT = (0xF4, 0xFA, 0xF8)

# Client-area rectangles (x, y, w, h): group box children moved by the group
# box's own position (8, 5).
BUTTONS = {
    "开始录制GIF(F2)": (16, 96, 106, 23),
    "另存GIF图片(&S)": (144, 96, 106, 23),
    "选择区域(&X)": (14, 51, 106, 23),
    "打开目录(&O)": (142, 51, 106, 23),
    "目录": (211, 18, 36, 20),
}
COMBO = (57, 20, 64, 20)
AUTOSAVE_CHECK = (136, 18, 104, 24)
GROUP = (8, 5, 248, 83)
LABELS = {"帧间隔: ": (16, 24, 40, 13), "自动保存": (154, 18, 60, 24), "设置选项": (14, 5, 60, 12)}


def near(a, b, tolerance=6):
    return all(abs(x - y) <= tolerance for x, y in zip(a[:3], b))


def between(c, top, bottom, tolerance=6):
    return all(min(t, b) - tolerance <= x <= max(t, b) + tolerance for x, t, b in zip(c[:3], top, bottom))


class Checker:
    def __init__(self, image, scale):
        self.img = image.convert("RGB")
        self.scale = scale
        self.failures = 0

    def rect(self, r):
        x, y, w, h = (round(v * self.scale) for v in r)
        return x, y, w, h

    def px(self, x, y):
        return self.img.getpixel((x, y))

    def check(self, what, ok, detail=""):
        print(("ok: " if ok else "FAIL: ") + what + (f" ({detail})" if detail else ""))
        self.failures += 0 if ok else 1

    def share(self, r, test):
        x, y, w, h = self.rect(r)
        pixels = [self.px(i, j) for j in range(y, y + h) for i in range(x, x + w)]
        return sum(1 for p in pixels if test(p)) / max(1, len(pixels)), pixels

    def colour(self, c):
        return "#%02x%02x%02x" % c[:3]

    def window_background(self):
        # Below the buttons and beside the group box: nothing but the window.
        w, h = self.img.width, self.img.height
        for x, y in ((2, h // 2), (w - 3, h // 2), (w // 2, h - 3), (3, h - 3)):
            p = self.px(x, y)
            self.check(f"window background at ({x}, {y})", near(p, WINDOW, 3), self.colour(p))

    def button(self, name, r, look="normal"):
        border, gradient = BUTTON_LOOKS[look]
        x, y, w, h = self.rect(r)
        edge = self.px(x, y + h // 2)
        self.check(f"{name}: left border in the {look} border colour", near(edge, border, 24), self.colour(edge))
        face = self.px(x + max(3, w // 12), y + h // 2)
        self.check(f"{name}: face from the {look} gradient", between(face, *gradient), self.colour(face))
        inner = (r[0] + 3, r[1] + 3, r[2] - 6, r[3] - 6)
        faces, _ = self.share(inner, lambda p: between(p, *gradient))
        self.check(f"{name}: mostly face inside", faces > 0.5, f"{faces:.2f}")
        dark, _ = self.share(inner, lambda p: near(p, BUTTON_TEXT, 40))
        self.check(f"{name}: a caption in the text colour", dark > 0.005, f"{dark:.3f}")

    def combo(self):
        x, y, w, h = self.rect(COMBO)
        face = self.px(x + w // 2, y + 3)
        self.check("drop-down: face from its gradient", between(face, *COMBO_FACE), self.colour(face))
        dark, _ = self.share((COMBO[0] + 2, COMBO[1] + 3, COMBO[2] - 4, COMBO[3] - 6),
                             lambda p: near(p, BUTTON_TEXT, 40))
        self.check("drop-down: item and arrow in the text colour", dark > 0.02, f"{dark:.3f}")

    def check_box(self):
        x, y, w, h = self.rect(AUTOSAVE_CHECK)
        side = round(13 * self.scale)
        box = (AUTOSAVE_CHECK[0], AUTOSAVE_CHECK[1] + (AUTOSAVE_CHECK[3] - 13) // 2, 13, 13)
        white, _ = self.share(box, lambda p: near(p, CHECK_FACE, 8))
        dark, _ = self.share(box, lambda p: near(p, BUTTON_BORDER, 40))
        self.check("check box: a white box", white > 0.3, f"{white:.2f} of {side}x{side}")
        self.check("check box: border or check mark in the dark colours", dark > 0.1, f"{dark:.2f}")

    def group(self):
        x, y, w, h = self.rect(GROUP)
        line = [self.px(x + w // 2, y + h - 1 - d) for d in range(3)]
        self.check("group box: its line along the bottom", any(near(p, GROUP_LINE, 20) for p in line),
                   " ".join(self.colour(p) for p in line))

    def label(self, name, r):
        light, _ = self.share(r, lambda p: near(p, LABEL_TEXT, 40))
        self.check(f"label {name.strip()}: light text on the window", light > 0.02, f"{light:.3f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("image")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--hot", choices=BUTTONS)
    parser.add_argument("--pressed", choices=BUTTONS)
    args = parser.parse_args()
    c = Checker(Image.open(args.image), args.scale)
    c.window_background()
    for name, r in BUTTONS.items():
        c.button(name, r, "hot" if name == args.hot else "pressed" if name == args.pressed else "normal")
    c.combo()
    c.check_box()
    c.group()
    for name, r in LABELS.items():
        c.label(name, r)
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
