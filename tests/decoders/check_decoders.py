#!/usr/bin/python3
"""Our GIFs, decoded by four decoders we did not write, must show the same frames.

Makes small recordings that take each path of the encoder (exact colours,
reduced colours with lossy coding, transparency, merged still frames, long
delays split, tiny and odd sizes, noise that fills the LZW table), encodes
them with tovrik-gif, and decodes every file with giflib (tests/decoders/
gif_frames), ffmpeg, ImageMagick and Chromium's ImageDecoder. Every decoder
must give the same number of frames, the same pixels and the same delays.
Against the source: the exact-colour recordings must come back lossless, and
every recording must show each source frame at its time (total time
included) at no less than a floor PSNR.

  tests/decoders/check_decoders.py [--build build/native] [--work DIR] [--keep] [EXTRA.gif...]

EXTRA files are compared across decoders only.
"""
import argparse
import json
import math
import os
import random
import shutil
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def photo(seed, w, h):
    rng = random.Random(seed)
    small = Image.new("RGB", (8, 5))
    small.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(40)])
    base = small.resize((w, h), Image.BICUBIC).filter(ImageFilter.GaussianBlur(4))
    grain = Image.effect_noise((w, h), 18).convert("RGB")
    return Image.blend(base, grain, 0.12)


def mono_font():
    try:
        return ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 14)
    except OSError:
        return ImageFont.load_default()


def case_windows():
    """A window with text moves over a flat desktop: few colours, exact path."""
    font = mono_font()
    frames = []
    for i in range(12):
        im = Image.new("RGB", (480, 270), (0, 96, 128))
        d = ImageDraw.Draw(im)
        x, y = 20 + 17 * i, 30 + 5 * i
        d.rectangle([x, y, x + 200, y + 120], fill=(236, 236, 236), outline=(0, 0, 0))
        d.rectangle([x, y, x + 200, y + 18], fill=(40, 70, 160))
        d.text((x + 6, y + 26), "tovrik %d\nframe %d" % (i, i * 7), fill=(10, 10, 10), font=font)
        frames.append(im)
    return frames


def case_terminal():
    """Lines of anti-aliased text appear: big lossless images whose LZW table fills."""
    font = mono_font()
    rng = random.Random(4)
    words = "make gif frame delay palette encoder decoder thread queue render".split()
    im = Image.new("RGB", (960, 400), (12, 12, 12))
    frames = []
    for i in range(6):
        d = ImageDraw.Draw(im)
        for line in range(4):
            y = (i * 4 + line) * 16
            if y + 16 <= 400:
                text = " ".join(rng.choice(words) for _ in range(12))
                d.text((4, y), text, fill=(80, 220, 80) if line == 0 else (200, 200, 200), font=font)
        frames.append(im.copy())
    return frames


def case_photo_scroll():
    """A photo-like page scrolls: every frame changes, reduced colours."""
    page = photo(7, 640, 900)
    return [page.crop((0, 12 * i, 640, 12 * i + 360)) for i in range(10)]


def case_pointer_on_photo():
    """Only a small pointer moves over a photo: tiny changed rectangles."""
    base = photo(3, 640, 360)
    frames = []
    for i in range(10):
        im = base.copy()
        d = ImageDraw.Draw(im)
        x, y = 40 + 50 * i, 60 + 20 * i
        d.polygon([(x, y), (x, y + 18), (x + 5, y + 13), (x + 12, y + 13)], fill=(255, 255, 255), outline=(0, 0, 0))
        frames.append(im)
    return frames


def case_repeats():
    """Still stretches and a return to an earlier picture."""
    a = Image.new("RGB", (200, 120), (250, 250, 250))
    b = a.copy()
    ImageDraw.Draw(b).ellipse([40, 20, 120, 100], fill=(200, 30, 30))
    c = a.copy()
    ImageDraw.Draw(c).rectangle([10, 10, 190, 30], fill=(30, 160, 30))
    return [a, b, b, b, a, a, c, c, b]


def case_noise():
    """Random colours everywhere: the LZW table fills and clears many times."""
    rng = random.Random(11)
    frames = []
    for i in range(4):
        im = Image.new("RGB", (320, 240))
        im.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(320 * 240)])
        frames.append(im)
    return frames


def case_palette_noise():
    """250 colours in random order: exact colours, long LZW codes, table resets."""
    rng = random.Random(5)
    colours = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(250)]
    frames = []
    for i in range(4):
        im = Image.new("RGB", (333, 201))
        im.putdata([colours[rng.randrange(250)] for _ in range(333 * 201)])
        frames.append(im)
    return frames


def case_gradient():
    """Smooth gradients: the quantizer must not band them badly."""
    frames = []
    for i in range(6):
        im = Image.new("RGB", (256, 128))
        im.putdata([((x + 8 * i) % 256, y * 2, 255 - x) for y in range(128) for x in range(256)])
        frames.append(im)
    return frames


def case_tiny():
    return [Image.new("RGB", (1, 1), c) for c in [(0, 0, 0), (255, 0, 0), (255, 0, 0), (0, 0, 255)]]


def case_alpha_bmp():
    """32-bit BMP input."""
    frames = []
    for i in range(5):
        im = Image.new("RGBA", (97, 61), (20, 20, 20, 255))
        ImageDraw.Draw(im).rectangle([i * 15, 10, i * 15 + 20, 40], fill=(250, 200, 0, 255))
        frames.append(im)
    return frames


# name, frames, delay in hundredths, lowest PSNR of a shown frame (None: lossless).
# Uniform RGB noise cannot do much better than 26.7 dB in 256 colours.
CASES = [
    ("windows", case_windows, 10, None),
    ("terminal", case_terminal, 10, 60),
    ("photo_scroll", case_photo_scroll, 10, 28),
    ("pointer_on_photo", case_pointer_on_photo, 10, 28),
    ("repeats", case_repeats, 7, None),
    ("long_delay", case_repeats, 70000, None),
    ("noise", case_noise, 10, 24),
    ("palette_noise", case_palette_noise, 10, None),
    ("gradient", case_gradient, 10, 28),
    ("tiny", case_tiny, 3, None),
    ("alpha_bmp", case_alpha_bmp, 10, None),
]


def run(cmd, **kw):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    if p.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(cmd), p.stderr.decode(errors="replace")[-1500:]))
    return p.stdout


def canonical(raw, w, h):
    """RGBA frames with every not-opaque pixel as 0,0,0,0 (decoders differ there)."""
    size = w * h * 4
    frames = []
    opaque = b"\xff" * (w * h)
    for at in range(0, len(raw) - size + 1, size):
        f = bytearray(raw[at:at + size])
        if f[3::4] != opaque:
            for p in range(3, size, 4):
                if f[p] != 255:
                    f[p - 3:p + 1] = b"\0\0\0\0"
        frames.append(bytes(f))
    return frames


def imagemagick():
    # Debian's ImageMagick 6 binary, not whatever wraps `convert` on PATH.
    for path in ("/usr/bin/convert-im6.q16", "/usr/bin/convert"):
        if os.path.exists(path):
            return path
    return "convert"


def decode_giflib(build, gif, work):
    out = os.path.join(work, "giflib.rgba")
    lines = run([os.path.join(build, "tests", "gif_frames"), gif, out]).decode().split()
    w, h = int(lines[0]), int(lines[1])
    with open(out, "rb") as f:
        return w, h, canonical(f.read(), w, h), [int(v) for v in lines[2:]]


def decode_ffmpeg(gif, work, w, h):
    out = os.path.join(work, "ffmpeg.rgba")
    run(["ffmpeg", "-v", "error", "-y", "-i", gif, "-f", "rawvideo", "-pix_fmt", "rgba", "-fps_mode", "passthrough",
         out])
    # ffprobe 5 names the field pkt_duration_time, later ones duration_time.
    probe = run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                 "frame=pkt_duration_time,duration_time", "-of", "csv=p=0", gif]).decode().split()
    delays = [round(float(line.rstrip(",").split(",")[-1]) * 100) for line in probe]
    with open(out, "rb") as f:
        return canonical(f.read(), w, h), delays


def decode_imagemagick(gif, work, w, h):
    out = os.path.join(work, "imagemagick.rgba")
    run([imagemagick(), gif, "-coalesce", "-depth", "8", "rgba:" + out])
    delays = run(["identify", "-format", "%T\n", gif]).decode().split()
    with open(out, "rb") as f:
        return canonical(f.read(), w, h), [int(v) for v in delays]


def decode_chromium(gifs, work):
    """All files in one browser session: {gif path: (frames, delays) or error text}."""
    out_dir = os.path.join(work, "chromium")
    os.makedirs(out_dir, exist_ok=True)
    names = {}
    for i, gif in enumerate(gifs):
        link = os.path.join(out_dir, "%03d.gif" % i)
        shutil.copyfile(gif, link)
        names[link] = gif
    lines = run(["node", os.path.join(HERE, "browser_frames.mjs"), out_dir] + sorted(names)).decode().splitlines()
    results = {}
    for line in lines:
        r = json.loads(line)
        gif = names[r["file"]]
        if "error" in r:
            results[gif] = r["error"]
            continue
        with open(r["file"][:-4] + ".rgba", "rb") as f:
            results[gif] = (canonical(f.read(), r["width"], r["height"]), r["delays"])
    return results


def psnr(a, b):
    """PSNR over R, G, B of an RGBA frame against an RGB source picture's bytes."""
    total = 0
    n = len(b)
    for i in range(0, n, 3):
        j = i // 3 * 4
        for k in range(3):
            d = a[j + k] - b[i + k]
            total += d * d
    return math.inf if total == 0 else 10 * math.log10(255 * 255 * n / total)


def against_source(frames, delays, sources, delay_cs):
    """Worst PSNR of the frame shown at each source frame's start, and the total-time error."""
    starts = []
    t = 0
    for d in delays:
        starts.append(t)
        t += d
    worst = math.inf
    for k, src in enumerate(sources):
        at = k * delay_cs
        shown = max(i for i, s in enumerate(starts) if s <= at)
        worst = min(worst, psnr(frames[shown], src))
    return worst, t - len(sources) * delay_cs


def attempt(decode, *args):
    """A decoder's (frames, delays), or the text of its failure."""
    try:
        return decode(*args)
    except RuntimeError as e:
        return str(e).strip().splitlines()[-1]


def compare(reference, others):
    """Text of every way the other decoders differ from giflib, or ''."""
    problems = []
    ref_frames, ref_delays = reference
    for name, got in others.items():
        if isinstance(got, str):
            problems.append("%s: %s" % (name, got))
            continue
        frames, delays = got
        if len(frames) != len(ref_frames):
            problems.append("%s: %d frames, giflib %d" % (name, len(frames), len(ref_frames)))
            continue
        bad = [i for i, (a, b) in enumerate(zip(frames, ref_frames)) if a != b]
        if bad:
            problems.append("%s: frames %s differ from giflib" % (name, bad[:8]))
        if delays != ref_delays:
            problems.append("%s: delays %s, giflib %s" % (name, delays[:12], ref_delays[:12]))
    return "; ".join(problems)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "native"))
    ap.add_argument("--work", default="/tmp/tovrik-decoder-check")
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("extra", nargs="*")
    args = ap.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    tool = os.path.join(args.build, "gif", "tovrik-gif")

    made = []  # (name, gif, sources as RGB bytes, delay, floor)
    for name, make, delay, floor in CASES:
        folder = os.path.join(args.work, name)
        os.makedirs(folder)
        files, sources = [], []
        for i, im in enumerate(make()):
            path = os.path.join(folder, "%03d.bmp" % i)
            im.save(path)
            files.append(path)
            sources.append(im.convert("RGB").tobytes())
        gif = os.path.join(args.work, name + ".gif")
        run([tool, "--delay", str(delay), "-o", gif] + files)
        made.append((name, gif, sources, delay, floor))
    gifs = [m[1] for m in made] + args.extra
    browser = decode_chromium(gifs, args.work)

    failures = 0
    print("%-18s %7s %6s  %-10s %s" % ("file", "bytes", "frames", "vs source", "decoders"))
    for name, gif, sources, delay, floor in made + [(os.path.basename(e), e, None, 0, None) for e in args.extra]:
        try:
            w, h, frames, delays = decode_giflib(args.build, gif, args.work)
        except RuntimeError as e:
            failures += 1
            print("%-18s giflib cannot decode it: %s" % (name, str(e).strip().splitlines()[-1]))
            continue
        others = {"ffmpeg": attempt(decode_ffmpeg, gif, args.work, w, h),
                  "ImageMagick": attempt(decode_imagemagick, gif, args.work, w, h),
                  "Chromium": browser.get(gif, "not decoded")}
        problem = compare((frames, delays), others)
        quality = "-"
        if sources is not None:
            worst, drift = against_source(frames, delays, sources, delay)
            quality = "lossless" if worst == math.inf else "%.1f dB" % worst
            if drift:
                problem += "; total time off by %d" % drift
            if floor is None and worst != math.inf:
                problem += "; exact colours expected, worst frame %.1f dB" % worst
            if floor is not None and worst < floor:
                problem += "; a frame under %d dB" % floor
            if min(delays) < 2:
                problem += "; a delay under 2"
        problem = problem.lstrip("; ")
        failures += bool(problem)
        print("%-18s %7d %6d  %-10s %s" % (name, os.path.getsize(gif), len(frames), quality,
                                          problem or "giflib = ffmpeg = ImageMagick = Chromium"))
    if not args.keep:
        shutil.rmtree(args.work, ignore_errors=True)
    print("decoder check: %d of %d files failed" % (failures, len(gifs)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
