"""Synthetic screen-like 1920x1080 sequences for quick checks of the GIF encoder.

The benchmark's decisions are made on real captures (capture_real_screens.py);
these scenes are quick to make and need no X server.
"""
import math
import os
import random

from PIL import Image, ImageDraw, ImageFilter, ImageFont

W, H = 1920, 1080
DELAY_CS = 10          # every source frame lasts 1/10 s
FPS = 100 // DELAY_CS
FONT_DIR = "/usr/share/fonts/truetype/dejavu"


def font(name, size):
    try:
        return ImageFont.truetype(os.path.join(FONT_DIR, name), size)
    except OSError:
        return ImageFont.load_default()


MONO = font("DejaVuSansMono.ttf", 16)
SANS = font("DejaVuSans.ttf", 18)
BOLD = font("DejaVuSans-Bold.ttf", 30)

WORDS = ("the of screen record frame window pixel colour palette encoder decoder buffer thread queue "
         "render scroll drag button menu status file edit view help tovrik gif capture region "
         "timer delay canvas").split()


def sentence(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def photo(seed, w=W, h=H):
    """Photo-like picture: smooth colour fields plus fine grain."""
    rng = random.Random(seed)
    small = Image.new("RGB", (12, 7))
    small.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(12 * 7)])
    base = small.resize((w, h), Image.BICUBIC).filter(ImageFilter.GaussianBlur(6))
    grain = Image.effect_noise((w, h), 18).convert("RGB")
    return Image.blend(base, grain, 0.12)


def desktop(seed=1):
    img = photo(seed)
    d = ImageDraw.Draw(img)
    d.rectangle([0, H - 40, W, H], fill=(32, 32, 40))
    d.rectangle([0, H - 40, 48, H], fill=(0, 120, 215))
    d.text((W - 90, H - 30), "10:24", font=SANS, fill=(230, 230, 230))
    for i in range(5):
        d.rectangle([24, 24 + i * 96, 88, 88 + i * 96], fill=(240, 200, 60 + i * 30), outline=(60, 60, 60))
        d.text((20, 92 + i * 96), "file%d" % i, font=SANS, fill=(255, 255, 255))
    return img


def window(w, h, title, rng):
    img = Image.new("RGB", (w, h), (250, 250, 250))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, 31], fill=(0, 99, 177))
    d.text((10, 6), title, font=SANS, fill=(255, 255, 255))
    d.rectangle([0, 0, w - 1, h - 1], outline=(90, 90, 90))
    for i in range(14):
        d.text((16, 44 + i * 30), sentence(rng, 8), font=SANS, fill=(30, 30, 30))
    d.rectangle([w - 130, h - 50, w - 20, h - 16], fill=(225, 225, 225), outline=(120, 120, 120))
    d.text((w - 100, h - 45), "OK", font=SANS, fill=(0, 0, 0))
    return img


def pointer(d, x, y):
    pts = [(x, y), (x, y + 24), (x + 6, y + 18), (x + 11, y + 28), (x + 15, y + 26), (x + 10, y + 16), (x + 18, y + 16)]
    d.polygon(pts, fill=(255, 255, 255), outline=(0, 0, 0))


def scenario_terminal(n):
    rng = random.Random(3)
    lines = ["user@host:~$ "]
    pending = "make -j2 && ./tovrik_tests --gtest_brief=1"
    for i in range(n):
        if pending:
            take = rng.randint(2, 6)
            lines[-1] += pending[:take]
            pending = pending[take:]
        else:
            for _ in range(rng.randint(2, 6)):
                lines.append("[%3d%%] %s" % (rng.randrange(100), sentence(rng, rng.randint(4, 12))))
            lines.append("user@host:~/tovrik$ ")
            pending = sentence(rng, 3)
        img = Image.new("RGB", (W, H), (12, 12, 12))
        d = ImageDraw.Draw(img)
        visible = lines[-44:]
        for k, line in enumerate(visible):
            d.text((8, 4 + k * 24), line, font=MONO, fill=(80, 220, 80) if "$" in line else (204, 204, 204))
        tx = 8 + int(MONO.getlength(visible[-1]))
        if i % 2 == 0:
            d.rectangle([tx, 4 + (len(visible) - 1) * 24, tx + 9, 22 + (len(visible) - 1) * 24], fill=(204, 204, 204))
        yield img


def scenario_page(n):
    rng = random.Random(5)
    step = 24
    page = Image.new("RGB", (W, H + n * step + 200), (255, 255, 255))
    d = ImageDraw.Draw(page)
    y = 120
    pic = 0
    while y < page.height - 60:
        d.text((240, y), sentence(rng, 5).title(), font=BOLD, fill=(20, 60, 160))
        y += 50
        for _ in range(rng.randint(3, 6)):
            d.text((240, y), sentence(rng, 16), font=SANS, fill=(40, 40, 40))
            y += 28
        if pic % 2 == 0:
            page.paste(photo(100 + pic, 480, 270), (240, y + 10))
            d.rectangle([760, y + 30, 900, y + 64], fill=(230, 80, 50))
            d.text((780, y + 36), "Download", font=SANS, fill=(255, 255, 255))
            y += 300
        pic += 1
        y += 20
    chrome = Image.new("RGB", (W, 80), (222, 225, 230))
    cd = ImageDraw.Draw(chrome)
    cd.rounded_rectangle([200, 20, 1500, 60], 12, fill=(255, 255, 255), outline=(180, 180, 180))
    cd.text((220, 28), "https://example.org/tovrik/docs/recording.html", font=SANS, fill=(60, 60, 60))
    for i in range(n):
        img = page.crop((0, i * step, W, i * step + H))
        img.paste(chrome, (0, 0))
        yield img


def scenario_drag(n):
    rng = random.Random(7)
    back = desktop(11)
    win = window(820, 520, "tovrik - settings", rng)
    for i in range(n):
        img = back.copy()
        x, y = 200 + i * 19, 150 + int(120 * math.sin(i / 7.0))
        img.paste(win, (x, y))
        pointer(ImageDraw.Draw(img), x + 300, y + 12)
        yield img


def scenario_pointer(n):
    back = desktop(21)
    d = ImageDraw.Draw(back)
    back.paste(window(900, 560, "notes", random.Random(2)), (500, 200))
    for i in range(n):
        img = back.copy()
        t = i if i < n // 2 else n // 2 + (i - n // 2) // 3  # slows down, then rests
        pointer(ImageDraw.Draw(img), 300 + int(600 * math.sin(t / 9.0)) + t * 10, 300 + int(200 * math.cos(t / 7.0)))
        yield img


def scenario_spinner(n):
    back = desktop(31)
    back.paste(window(900, 560, "installing", random.Random(4)), (500, 200))
    for i in range(n):
        img = back.copy()
        d = ImageDraw.Draw(img)
        cx, cy = 950, 560
        for k in range(12):
            a = (k + i) * math.pi / 6
            shade = 40 + (k * 18)
            d.ellipse([cx + 60 * math.cos(a) - 9, cy + 60 * math.sin(a) - 9, cx + 60 * math.cos(a) + 9,
                       cy + 60 * math.sin(a) + 9], fill=(shade, shade, 255 - shade // 2))
        d.rectangle([700, 700, 700 + 5 * i * 12 // max(1, n // 10), 716], fill=(0, 160, 80))
        yield img


def scenario_slideshow(n):
    slides = []
    for s in range(5):
        if s % 2:
            g = Image.linear_gradient("L").resize((W, H))
            slides.append(Image.merge("RGB", (g, g.rotate(90).resize((W, H)), Image.new("L", (W, H), 40 * s))))
        else:
            slides.append(photo(200 + s))
    per = max(1, n // len(slides))
    for i in range(n):
        yield slides[min(i // per, len(slides) - 1)]


SCENARIOS = [
    ("terminal", "terminal typing and scrolling", scenario_terminal),
    ("page", "rich page scrolling", scenario_page),
    ("drag", "window dragged over a photo wallpaper", scenario_drag),
    ("pointer", "idle screen, only the pointer moves", scenario_pointer),
    ("spinner", "small animation on a still desktop", scenario_spinner),
    ("slideshow", "gradient/photo slideshow", scenario_slideshow),
]


def write(key, out_dir, frames):
    """Writes scenario `key` as BMP frames 0000.bmp... into out_dir; returns the count."""
    os.makedirs(out_dir, exist_ok=True)
    make = {k: f for k, _, f in SCENARIOS}[key]
    count = 0
    for i, img in enumerate(make(frames)):
        img.save(os.path.join(out_dir, "%04d.bmp" % i))
        count += 1
    return count
