#!/usr/bin/env python3
"""Memory and speed of a long recording through tovrik-gif.

Feeds N changing 1920x1080 frames (a page scrolling by, cycled from a set of
distinct frames written once) to the encoder and reports its peak resident
memory against a short run of the same frames, and the time per frame at
the start and at the end of the long run (from the tool's progress lines).

  /usr/bin/python3 bench/long_recording.py [--frames 3000] [--short 100]
"""
import argparse
import os
import re
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import run_gif_bench as scenes  # noqa: E402


def write_frames(work, distinct):
    os.makedirs(work, exist_ok=True)
    paths = [os.path.join(work, "%04d.bmp" % i) for i in range(distinct)]
    if not all(os.path.exists(p) for p in paths):
        for i, img in enumerate(scenes.scenario_page(distinct)):
            img.save(paths[i])
    return paths


def encode(tool, frames, out):
    """Peak RSS in MB, seconds, bytes, and the per-frame progress times."""
    cmd = ["/usr/bin/time", "-f", "maxrss %M", tool, "--progress", "100", "--delay", "10", "-o", out] + frames
    start = time.time()
    p = subprocess.run(cmd, capture_output=True, text=True)
    seconds = time.time() - start
    if p.returncode != 0:
        sys.exit("tovrik-gif failed: " + p.stderr)
    rss = int(re.search(r"maxrss (\d+)", p.stderr).group(1)) / 1024.0
    marks = [(int(a), float(b)) for a, b in re.findall(r"^frame (\d+) seconds ([\d.]+)$", p.stdout, re.M)]
    return rss, seconds, os.path.getsize(out), marks


def per_frame(marks, first, last):
    """Milliseconds per frame between two progress marks."""
    (f0, t0), (f1, t1) = marks[first], marks[last]
    return 1000.0 * (t1 - t0) / (f1 - f0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", default=os.path.join(here, "..", "build", "native", "gif", "tovrik-gif"))
    ap.add_argument("--frames", type=int, default=3000)
    ap.add_argument("--short", type=int, default=100)
    ap.add_argument("--distinct", type=int, default=60)
    ap.add_argument("--work", default="/tmp/tovrik-long-recording")
    a = ap.parse_args()

    distinct = write_frames(a.work, a.distinct)
    out = os.path.join(a.work, "out.gif")
    short = [distinct[i % len(distinct)] for i in range(a.short)]
    long_ = [distinct[i % len(distinct)] for i in range(a.frames)]
    rss_s, sec_s, bytes_s, _ = encode(a.tool, short, out)
    rss_l, sec_l, bytes_l, marks = encode(a.tool, long_, out)
    os.remove(out)
    start_ms = per_frame(marks, 0, min(5, len(marks) - 1))
    end_ms = per_frame(marks, max(len(marks) - 6, 0), len(marks) - 1)
    print("| run | frames | peak RSS MB | seconds | file MB |")
    print("|---|---:|---:|---:|---:|")
    print("| short | %d | %.0f | %.1f | %.1f |" % (a.short, rss_s, sec_s, bytes_s / 1e6))
    print("| long | %d | %.0f | %.1f | %.1f |" % (a.frames, rss_l, sec_l, bytes_l / 1e6))
    print("peak memory long / short: %.2f" % (rss_l / rss_s))
    print("ms per frame, first 500 / last 500 of the long run: %.1f / %.1f (ratio %.2f)"
          % (start_ms, end_ms, end_ms / start_ms))


if __name__ == "__main__":
    main()
