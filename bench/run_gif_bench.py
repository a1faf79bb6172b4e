#!/usr/bin/python3
"""Screen-recording GIF benchmark: tovrik-gif against ffmpeg and gifsicle.

Synthesises screen-like 1920x1080 BMP sequences, encodes each with
tovrik-gif and, in the same run, with ffmpeg (palettegen + paletteuse, default
and tuned for screens) and gifsicle -O3 over the tuned ffmpeg file. Quality is
measured by ffmpeg's own GIF decoder (which applies disposal and
transparency), resampled to the source frame rate, against the source frames.

  bench/run_gif_bench.py [--tool build/native/gif/tovrik-gif] [--frames 40]
                         [--work /tmp/tovrik-gif-bench] [--only NAME,...] [--md FILE]
                         [--check-decoders]
"""
import argparse
import math
import os
import random
import re
import shutil
import subprocess
import sys
import time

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


def run(cmd, **kw):
    start = time.monotonic()
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)
    if p.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), p.stderr[-2000:]))
    return time.monotonic() - start, p


def quality(gif, pattern, frames):
    """Mean PSNR (dB) and SSIM of the decoded GIF against the source frames."""
    graph = ("[0:v]fps=%d,format=gbrp,split[a1][a2];[1:v]format=gbrp,split[b1][b2];"
             "[a1][b1]psnr;[a2][b2]ssim" % FPS)
    _, p = run(["ffmpeg", "-hide_banner", "-nostats", "-i", gif, "-framerate", str(FPS), "-i", pattern,
                "-lavfi", graph, "-frames:v", str(frames), "-f", "null", "-"])
    psnr = re.search(r"PSNR .*average:([0-9.inf]+)", p.stderr)
    ssim = re.search(r"SSIM .*All:([0-9.]+)", p.stderr)
    value = psnr.group(1) if psnr else "nan"
    return (99.0 if value == "inf" else float(value)), (float(ssim.group(1)) if ssim else float("nan"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", default=os.path.join(here, "..", "build", "native", "gif", "tovrik-gif"))
    ap.add_argument("--frames", type=int, default=40)
    ap.add_argument("--work", default="/tmp/tovrik-gif-bench")
    ap.add_argument("--only", default="")
    ap.add_argument("--md", default="")
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--check-decoders", action="store_true",
                    help="also decode every tovrik-gif file in giflib, ffmpeg, ImageMagick and Chromium "
                         "(tests/decoders/check_decoders.py) and fail if they differ")
    args = ap.parse_args()
    only = set(filter(None, args.only.split(",")))
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)

    rows = []
    total_start = time.monotonic()
    for key, title, make in SCENARIOS:
        if only and key not in only:
            continue
        src = os.path.join(args.work, key)
        os.makedirs(src)
        t0 = time.monotonic()
        count = 0
        for i, img in enumerate(make(args.frames)):
            img.save(os.path.join(src, "%04d.bmp" % i))
            count += 1
        gen = time.monotonic() - t0
        pattern = os.path.join(src, "%04d.bmp")
        files = [os.path.join(src, "%04d.bmp" % i) for i in range(count)]
        out = {}

        t, p = run([args.tool, "--delay", str(DELAY_CS), "-o", os.path.join(args.work, key + "-tovrik.gif")] + files)
        out["tovrik-gif"] = (t, os.path.join(args.work, key + "-tovrik.gif"))
        tool_line = p.stdout.strip()

        ff_in = ["ffmpeg", "-hide_banner", "-nostats", "-y", "-framerate", str(FPS), "-i", pattern]
        t, _ = run(ff_in + ["-vf", "split[s0][s1];[s0]palettegen[p];[s1][p]paletteuse",
                            os.path.join(args.work, key + "-ffmpeg.gif")])
        out["ffmpeg"] = (t, os.path.join(args.work, key + "-ffmpeg.gif"))
        t, _ = run(ff_in + ["-vf", "split[s0][s1];[s0]palettegen=stats_mode=diff[p];"
                                   "[s1][p]paletteuse=diff_mode=rectangle",
                            os.path.join(args.work, key + "-ffmpeg-screen.gif")])
        out["ffmpeg screen"] = (t, os.path.join(args.work, key + "-ffmpeg-screen.gif"))
        t2, _ = run(["gifsicle", "-O3", "-o", os.path.join(args.work, key + "-gifsicle.gif"),
                     os.path.join(args.work, key + "-ffmpeg-screen.gif")])
        out["ffmpeg screen + gifsicle -O3"] = (t + t2, os.path.join(args.work, key + "-gifsicle.gif"))

        results = {}
        for name, (secs, path) in out.items():
            psnr, ssim = quality(path, pattern, count)
            results[name] = (secs, os.path.getsize(path), psnr, ssim)
        peers = {k: v for k, v in results.items() if k != "tovrik-gif"}
        best_bytes = min(v[1] for v in peers.values())
        best_secs = min(v[0] for v in peers.values())
        rows.append((key, title, count, results, best_bytes, best_secs))
        ours = results["tovrik-gif"]
        print("%-10s %2d frames (generated in %.1fs)  %s" % (key, count, gen, tool_line))
        for name, (secs, size, psnr, ssim) in results.items():
            print("    %-30s %7.2fs %10d B  PSNR %6.2f  SSIM %.4f" % (name, secs, size, psnr, ssim))
        print("    tovrik-gif: bytes %.2fx of the smallest peer, %.1fx faster than the fastest peer"
              % (ours[1] / best_bytes, best_secs / ours[0]))
        sys.stdout.flush()
        if not args.keep:
            shutil.rmtree(src)

    md = ["| scenario | encoder | seconds | bytes | PSNR dB | SSIM |", "|---|---|---:|---:|---:|---:|"]
    for key, title, count, results, best_bytes, best_secs in rows:
        for name, (secs, size, psnr, ssim) in results.items():
            md.append("| %s (%d frames) | %s | %.2f | %d | %.2f | %.4f |" % (title, count, name, secs, size, psnr, ssim))
    md.append("")
    md.append("| scenario | tovrik bytes / smallest peer | fastest peer time / tovrik time "
              "| ffmpeg two-pass time / tovrik time | PSNR tovrik - best peer |")
    md.append("|---|---:|---:|---:|---:|")
    for key, title, count, results, best_bytes, best_secs in rows:
        ours = results["tovrik-gif"]
        best_psnr = max(v[2] for k, v in results.items() if k != "tovrik-gif")
        md.append("| %s | %.2f | %.1fx | %.1fx | %+.2f |" % (title, ours[1] / best_bytes, best_secs / ours[0],
                                                        results["ffmpeg"][0] / ours[0], ours[2] - best_psnr))
    if args.check_decoders:
        ours = [os.path.join(args.work, key + "-tovrik.gif") for key, *_ in rows]
        check = subprocess.run([sys.executable, os.path.join(here, "..", "tests", "decoders", "check_decoders.py"),
                                "--work", os.path.join(args.work, "decoders")] + ours)
        if check.returncode != 0:
            sys.exit("bench: decoders disagree on a tovrik-gif file")
    text = "\n".join(md)
    print()
    print(text)
    print("\nbench total %.0fs" % (time.monotonic() - total_start))
    if args.md:
        with open(args.md, "w") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
