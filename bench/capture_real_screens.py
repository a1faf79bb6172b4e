#!/usr/bin/python3
"""Records the real-screen benchmark corpus: real programs on a real X server.

Each scene starts programs on a fresh Xvfb display (1920x1080, openbox as
window manager), drives them with xdotool on a fixed script and records
the screen losslessly with ffmpeg's x11grab at 10 frames per second, the
pointer drawn in, as 24-bit BMP frames
(what tovrik-gif reads):

  CORPUS/SCENE/0000.bmp ...

Needs the packages of bench/setup_bench.sh. The frames depend on timing
(the machine's load moves a scroll or a spinner by a frame or so), never
on anything random.

  bench/capture_real_screens.py [--out build/real-screens] [--frames 40]
                                [--only terminal,page,...] [--display 71]
"""
import argparse
import glob
import html
import math
import os
import shutil
import subprocess
import sys
import threading
import time

W, H = 1920, 1080
FPS = 10
PHOTO_DIR = "/usr/share/backgrounds/mate/nature"
WALLPAPER = os.path.join(PHOTO_DIR, "Garden.jpg")
SLIDES = ["Dune.jpg", "LadyBird.jpg", "Storm.jpg", "YellowFlower.jpg", "Aqua.jpg"]
TERM_FONT = ["-fa", "DejaVu Sans Mono", "-fs", "11"]


class Session:
    """An X display with a window manager; ends everything it started."""

    def __init__(self, display, scratch):
        self.display = ":%d" % display
        self.scratch = scratch
        self.env = dict(os.environ, DISPLAY=self.display, HOME=scratch, LANG="C.UTF-8")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.procs = []

    def start(self, cmd, **kw):
        p = subprocess.Popen(cmd, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def run(self, *cmd):
        return subprocess.run(list(cmd), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, timeout=60).stdout

    def __enter__(self):
        if os.path.exists("/tmp/.X11-unix/X" + self.display[1:]) or os.path.exists(
                "/tmp/.X%s-lock" % self.display[1:]):
            sys.exit("display %s is taken: pick another with --display" % self.display)
        self.start(["Xvfb", self.display, "-screen", "0", "%dx%dx24" % (W, H), "-nolisten", "tcp"])
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X" + self.display[1:]):
                break
            time.sleep(0.1)
        else:
            sys.exit("Xvfb did not start on %s" % self.display)
        self.start(["openbox", "--sm-disable"])
        time.sleep(1.0)
        return self

    def __exit__(self, *exc):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, 15)
                except ProcessLookupError:
                    pass
        for p in self.procs:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, 9)
                p.wait()

    def wait_window(self, name, timeout=30):
        """Id of the first visible window whose name contains `name`."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            ids = self.run("xdotool", "search", "--onlyvisible", "--name", name).split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        sys.exit("no window named %r appeared" % name)

    def wallpaper(self, path):
        self.run("feh", "--no-fehbg", "--bg-fill", path)

    def record(self, out_dir, frames, motion):
        """Records `frames` frames while `motion` (a function) drives the programs."""
        os.makedirs(out_dir, exist_ok=True)
        for old in glob.glob(os.path.join(out_dir, "*.bmp")):
            os.remove(old)
        grab = subprocess.Popen(
            ["ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "x11grab", "-draw_mouse", "1",
             "-framerate", str(FPS), "-video_size", "%dx%d" % (W, H), "-i", self.display + ".0+0,0",
             "-frames:v", str(frames), "-start_number", "0", "-c:v", "bmp", "-pix_fmt", "bgr24",
             os.path.join(out_dir, "%04d.bmp")],
            env=self.env, stdin=subprocess.DEVNULL)
        # The programs move from the first frame on.
        first = os.path.join(out_dir, "0000.bmp")
        for _ in range(200):
            if os.path.exists(first) or grab.poll() is not None:
                break
            time.sleep(0.05)
        stop = threading.Event()
        driver = threading.Thread(target=motion, args=(stop,))
        driver.start()
        try:
            grab.wait(timeout=frames / FPS * 4 + 60)
        finally:
            stop.set()
            driver.join()
        if grab.returncode != 0:
            sys.exit("ffmpeg x11grab failed on %s" % self.display)

    def terminal(self, geometry, command, title):
        self.start(["xterm", "-T", title, "-geometry", geometry, "-bg", "#1e1e1e", "-fg", "#d0d0d0"] + TERM_FONT
                   + ["-e", "bash", "-c", command])
        return self.wait_window(title)


def paced(stop, seconds, step):
    """Calls step(i) every `seconds` until stopped."""
    i = 0
    next_at = time.monotonic()
    while not stop.is_set():
        step(i)
        i += 1
        next_at += seconds
        time.sleep(max(0.0, next_at - time.monotonic()))


# A shell session as a user types it: each command echoed a key at a time,
# then its real output line by line.
TERMINAL_SCRIPT = r"""
PS1='user@debian:~$ '
type_cmd() { printf '\033[1;32muser@debian\033[0m:\033[1;34m~\033[0m$ '; s="$1";
  for ((i=0;i<${#s};i++)); do printf '%s' "${s:$i:1}"; sleep 0.04; done; echo; }
slow() { while IFS= read -r l; do printf '%s\n' "$l"; sleep 0.015; done; }
sleep 0.5
type_cmd 'ls -l /usr/share/doc | head -40'; ls -l /usr/share/doc | head -40 | slow
type_cmd 'dpkg -l | grep -i x11 | head -30'; dpkg -l | grep -i x11 | head -30 | cut -c1-160 | slow
type_cmd 'head -60 /usr/share/common-licenses/GPL-3'; head -60 /usr/share/common-licenses/GPL-3 | slow
sleep 30
"""


def scene_terminal(s, out, frames):
    s.wallpaper(WALLPAPER)
    s.terminal("212x58+0+0", TERMINAL_SCRIPT, "terminal")
    time.sleep(0.3)
    s.record(out, frames, lambda stop: stop.wait())


def page_html(path):
    """A long page of real text and the photos of the corpus."""
    text = open("/usr/share/common-licenses/GPL-3", encoding="utf-8").read().split("\n\n")
    paras = [html.escape(" ".join(p.split())) for p in text if len(p) > 200][:40]
    photos = sorted(glob.glob(os.path.join(PHOTO_DIR, "*.jpg")))
    body = []
    for i, para in enumerate(paras):
        if i % 4 == 0:
            body.append("<h2>Section %d: terms and conditions</h2>" % (i // 4 + 1))
        body.append("<p>%s</p>" % para)
        if i % 3 == 1 and photos:
            photo = photos[(i // 3) % len(photos)]
            body.append('<figure><img src="file://%s" width="880" height="495"><figcaption>%s</figcaption></figure>'
                        % (photo, os.path.basename(photo)))
    with open(path, "w", encoding="utf-8") as f:
        f.write("""<!doctype html><html><head><meta charset="utf-8"><title>corpus page</title><style>
body { font-family: 'DejaVu Sans', sans-serif; margin: 0; background: #fff; color: #222; }
header { background: #2d5d8c; color: #fff; padding: 18px 60px; font-size: 26px; }
main { width: 900px; margin: 20px auto; line-height: 1.5; font-size: 16px; }
aside { position: fixed; right: 40px; top: 140px; width: 260px; background: #f2f4f7; padding: 12px;
        border: 1px solid #ccd; font-size: 14px; }
figcaption { color: #666; font-size: 13px; }
h2 { color: #2d5d8c; }
</style></head><body><header>Corpus page with photos and text</header>
<aside><b>On this page</b><br>Terms, conditions and photos from the Debian MATE backgrounds.</aside>
<main>%s</main></body></html>""" % "\n".join(body))


def chromium(s, url, size, position, extra=()):
    profile = os.path.join(s.scratch, "chromium-%d" % len(s.procs))
    shutil.rmtree(profile, ignore_errors=True)
    return s.start(["chromium", "--no-sandbox", "--no-first-run", "--no-default-browser-check",
                    "--disable-gpu", "--disable-features=Translate,MediaRouter", "--password-store=basic",
                    "--user-data-dir=" + profile, "--window-size=%d,%d" % size,
                    "--window-position=%d,%d" % position] + list(extra) + [url])


def scene_page(s, out, frames):
    page = os.path.join(s.scratch, "page.html")
    page_html(page)
    chromium(s, "file://" + page, (W, H), (0, 0), ["--start-maximized"])
    s.wait_window("corpus page")
    time.sleep(4)  # pages and photos drawn
    s.run("xdotool", "mousemove", "960", "600")

    def scroll(stop):
        time.sleep(0.5)
        paced(stop, 0.25, lambda i: s.run("xdotool", "click", "5"))

    s.record(out, frames, scroll)


def scene_drag(s, out, frames):
    s.wallpaper(WALLPAPER)
    wid = s.terminal("100x30+200+150", "ls -l /usr/share/doc | head -28; sleep 600", "notes")
    time.sleep(0.5)
    s.run("xdotool", "windowactivate", "--sync", wid)
    geo = dict(line.split("=") for line in s.run("xdotool", "getwindowgeometry", "--shell", wid).split())
    x, y = int(geo["X"]) + 200, int(geo["Y"]) - 10  # on the title bar

    def drag(stop):
        s.run("xdotool", "mousemove", str(x), str(y), "mousedown", "1")

        def step(i):
            if i < 60:
                s.run("xdotool", "mousemove", str(x + 15 * i), str(y + int(6 * i) % 240))

        paced(stop, 0.05, step)
        s.run("xdotool", "mouseup", "1")

    s.record(out, frames, drag)


def scene_pointer(s, out, frames):
    s.wallpaper(WALLPAPER)
    s.terminal("90x24+600+250", "ls /usr/share/doc | head -20; sleep 600", "idle")
    time.sleep(0.5)

    def move(stop):
        start = time.monotonic()

        def step(i):
            t = time.monotonic() - start
            t = min(t, 1.5) + max(0.0, t - 2.5)  # moves, rests a second, moves on
            s.run("xdotool", "mousemove", str(int(300 + 400 * t)), str(int(300 + 200 * math.sin(2 * t))))

        paced(stop, 0.05, step)

    s.record(out, frames, move)


SPINNER_HTML = """<!doctype html><html><head><meta charset="utf-8"><title>installing</title><style>
body { font-family: 'DejaVu Sans', sans-serif; background: #f4f4f4; margin: 24px; }
.spin { width: 48px; height: 48px; border: 6px solid #ccd; border-top-color: #3a7bd5; border-radius: 50%;
        animation: r 0.9s linear infinite; display: inline-block; vertical-align: middle; }
@keyframes r { to { transform: rotate(360deg); } }
progress { width: 360px; height: 20px; }
</style></head><body><div class="spin"></div> <b>Installing packages...</b><br><br>
<progress id="p" max="100" value="0"></progress>
<script>let v = 0; setInterval(() => { v = (v + 1) % 101; document.getElementById('p').value = v; }, 120);</script>
</body></html>"""


def scene_spinner(s, out, frames):
    s.wallpaper(WALLPAPER)
    s.terminal("90x24+100+120", "ls /usr/share/doc | head -20; sleep 600", "shell")
    page = os.path.join(s.scratch, "spinner.html")
    with open(page, "w") as f:
        f.write(SPINNER_HTML)
    chromium(s, "file://" + page, (460, 200), (1100, 600), ["--app=file://" + page])
    s.wait_window("installing")
    time.sleep(3)
    s.run("xdotool", "mousemove", "1900", "1060")
    s.record(out, frames, lambda stop: stop.wait())


def scene_slideshow(s, out, frames):
    s.start(["feh", "--fullscreen", "--zoom", "fill", "--slideshow-delay", "1.0", "--hide-pointer"]
            + [os.path.join(PHOTO_DIR, n) for n in SLIDES])
    s.wait_window("feh")
    time.sleep(0.5)
    s.record(out, frames, lambda stop: stop.wait())


EDITOR_TEXT = ("The encoder reads each frame, finds the rectangle that changed and codes only that part. "
               "Pixels that stayed the same become transparent, so the decoder keeps what it showed. ")


def scene_editor(s, out, frames):
    s.wallpaper(WALLPAPER)
    notes = os.path.join(s.scratch, "notes.txt")
    shutil.copy("/usr/share/common-licenses/GPL-3", notes)
    wid = s.terminal("160x50+80+40", "vim -u NONE -c 'set nu' -c 'normal 40G' %s" % notes, "editor")
    time.sleep(1.0)
    s.run("xdotool", "windowactivate", "--sync", wid)
    s.run("xdotool", "key", "--window", wid, "o")

    def typing(stop):
        def step(i):
            if i < len(EDITOR_TEXT):
                ch = EDITOR_TEXT[i]
                s.run("xdotool", "key", "--window", wid, "space" if ch == " " else
                      {".": "period", ",": "comma"}.get(ch, ch))

        paced(stop, 0.06, step)

    s.record(out, frames, typing)


SCENES = [
    ("terminal", "terminal with command output scrolling", scene_terminal),
    ("page", "Chromium: page with photos and text, scrolled", scene_page),
    ("drag", "window dragged over a photo wallpaper", scene_drag),
    ("pointer", "idle desktop, only the pointer moves", scene_pointer),
    ("spinner", "spinner and progress bar on a still desktop", scene_spinner),
    ("slideshow", "image viewer stepping through photos", scene_slideshow),
    ("editor", "editor while typing", scene_editor),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(here, "..", "build", "real-screens"))
    ap.add_argument("--frames", type=int, default=40)
    ap.add_argument("--only", default="")
    ap.add_argument("--display", type=int, default=71)
    args = ap.parse_args()
    only = set(filter(None, args.only.split(",")))
    for tool in ("Xvfb", "openbox", "xterm", "feh", "xdotool", "ffmpeg", "chromium"):
        if not shutil.which(tool):
            sys.exit("%s is missing: run bench/setup_bench.sh" % tool)
    if not os.path.exists(WALLPAPER):
        sys.exit("%s is missing: run bench/setup_bench.sh" % WALLPAPER)
    for key, title, scene in SCENES:
        if only and key not in only:
            continue
        scratch = os.path.join(os.path.abspath(args.out), ".scratch")
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)
        start = time.monotonic()
        with Session(args.display, scratch) as s:
            scene(s, os.path.join(args.out, key), args.frames)
        shutil.rmtree(scratch, ignore_errors=True)
        with open(os.path.join(args.out, key, "TITLE"), "w") as f:
            f.write(title + "\n")
        print("%-10s %d frames in %.0fs: %s" % (key, args.frames, time.monotonic() - start, title))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
