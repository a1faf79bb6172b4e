#!/usr/bin/python3
"""Screen-recording GIF benchmark: tovrik-gif against ffmpeg and gifsicle at matched quality.

Scenes are the real-program captures of capture_real_screens.py (default,
CORPUS/SCENE/0000.bmp ...), or with --synthetic the quick scenes of
synthetic_screens.py. Every source frame lasts 1/10 s.

Peers, in the same run: `ffmpeg` tuned for screens (palettegen=stats_mode=diff,
then paletteuse=dither=none:diff_mode=rectangle, both passes in one run) and
`gifsicle -O3` over its output. Quality: each source frame against the frame
that ffmpeg's GIF decoder shows at that moment (disposal and transparency
applied): PSNR from the mean squared error over all frames, the worst frame's
PSNR, SSIM (mean over frames), and per frame our PSNR less ffmpeg's.

tovrik-gif runs at its default and at each --sweep quality setting; "bytes at
matched quality" interpolates (log bytes, linear in dB) the sweep to the
best peer's PSNR and SSIM and takes the larger of the two.

  bench/run_gif_bench.py [--corpus build/real-screens | --synthetic] [--only NAME,...]
                         [--tool build/native/gif/tovrik-gif] [--sweep 0,20,...]
                         [--time-pairs 3] [--memory-frames 600] [--check-decoders] [--md FILE]
"""
import argparse
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

DELAY_CS = 10
FPS = 100 // DELAY_CS
PSNR_CAP = 99.0  # identical frames
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))


def run(cmd, **kw):
    start = time.monotonic()
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)
    if p.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), p.stderr[-2000:]))
    return time.monotonic() - start, p


def peak_kb(cmd):
    """Wall seconds and peak resident KB of cmd, by /usr/bin/time -v."""
    secs, p = run(["/usr/bin/time", "-v"] + cmd)
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr)
    return secs, int(m.group(1)) if m else 0


def frame_psnr(mse):
    return PSNR_CAP if mse <= 0 else min(PSNR_CAP, 10 * math.log10(255.0 ** 2 / mse))


def quality(gif, pattern, frames, work):
    """Per-frame MSE and SSIM of the decoded GIF against the source frames."""
    psnr_log, ssim_log = os.path.join(work, "psnr.log"), os.path.join(work, "ssim.log")
    graph = ("[0:v]fps=%d,format=gbrp,split[a1][a2];[1:v]format=gbrp,split[b1][b2];"
             "[a1][b1]psnr=stats_file=%s;[a2][b2]ssim=stats_file=%s" % (FPS, psnr_log, ssim_log))
    run(["ffmpeg", "-hide_banner", "-nostats", "-i", gif, "-framerate", str(FPS), "-i", pattern,
         "-lavfi", graph, "-frames:v", str(frames), "-f", "null", "-"])
    mse = [float(re.search(r"mse_avg:([0-9.]+)", l).group(1)) for l in open(psnr_log) if "mse_avg" in l]
    ssim = [float(re.search(r"All:([0-9.]+)", l).group(1)) for l in open(ssim_log) if "All:" in l]
    return mse, ssim


class Result:
    def __init__(self, name, path, secs, mse, ssim):
        self.name, self.path, self.secs = name, path, secs
        self.bytes = os.path.getsize(path)
        self.frames = [frame_psnr(m) for m in mse]
        self.psnr = frame_psnr(sum(mse) / max(1, len(mse)))
        self.worst = min(self.frames) if self.frames else 0.0
        self.ssim = sum(ssim) / max(1, len(ssim))
        self.ssim_frames = ssim


def interpolate(points, target):
    """log-linear bytes at `target` along (quality, bytes) points; None if out of reach."""
    pts = sorted(points)
    if not pts or target > pts[-1][0]:
        return None
    if target <= pts[0][0]:
        return pts[0][1]
    for (q0, b0), (q1, b1) in zip(pts, pts[1:]):
        if q0 <= target <= q1:
            t = 0.0 if q1 == q0 else (target - q0) / (q1 - q0)
            return math.exp(math.log(b0) + t * (math.log(b1) - math.log(b0)))
    return None


def scenes(args):
    if args.synthetic:
        sys.path.insert(0, HERE)
        import synthetic_screens
        for key, title, _ in synthetic_screens.SCENARIOS:
            yield key, title, lambda d, key=key: synthetic_screens.write(key, d, args.frames)
        return
    if not os.path.isdir(args.corpus):
        sys.exit("no corpus at %s: run bench/capture_real_screens.py" % args.corpus)
    for key in sorted(os.listdir(args.corpus)):
        d = os.path.join(args.corpus, key)
        if not os.path.exists(os.path.join(d, "0000.bmp")):
            continue
        title_file = os.path.join(d, "TITLE")
        title = open(title_file).read().strip() if os.path.exists(title_file) else key
        yield key, title, lambda out, d=d: link_frames(d, out, args.frames)


def link_frames(src, out, limit):
    os.makedirs(out, exist_ok=True)
    n = 0
    while n < limit and os.path.exists(os.path.join(src, "%04d.bmp" % n)):
        os.symlink(os.path.abspath(os.path.join(src, "%04d.bmp" % n)), os.path.join(out, "%04d.bmp" % n))
        n += 1
    return n


def paired_time_ratio(ours, peer, pairs):
    """Median over pairs of ours/peer wall time, the two run in turn."""
    ratios = []
    for _ in range(pairs):
        a, _ = run(ours)
        b, _ = run(peer)
        ratios.append(a / b)
    return statistics.median(ratios)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", default=os.path.join(ROOT, "build", "native", "gif", "tovrik-gif"))
    ap.add_argument("--corpus", default=os.path.join(ROOT, "build", "real-screens"))
    ap.add_argument("--synthetic", action="store_true", help="the synthetic scenes instead of the corpus")
    ap.add_argument("--frames", type=int, default=40)
    ap.add_argument("--work", default="/tmp/tovrik-gif-bench")
    ap.add_argument("--only", default="")
    ap.add_argument("--sweep", default="0,20,40,60,80,90",
                    help="quality settings to run besides the default (empty: none)")
    ap.add_argument("--time-pairs", type=int, default=3, help="tovrik-gif/ffmpeg runs in turn for the time ratio")
    ap.add_argument("--memory-frames", type=int, default=0,
                    help="also measure peak memory on this many frames (--memory-scene cycled) against a tenth")
    ap.add_argument("--memory-scene", default="page")
    ap.add_argument("--md", default="")
    ap.add_argument("--check-decoders", action="store_true",
                    help="also decode every tovrik-gif file in giflib, ffmpeg, ImageMagick and Chromium "
                         "(tests/decoders/check_decoders.py) and fail if they differ")
    args = ap.parse_args()
    only = set(filter(None, args.only.split(",")))
    sweep = [int(q) for q in args.sweep.split(",") if q.strip()]
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)

    rows = []
    ours_files = []
    first_src = None  # the memory scene's frames
    total_start = time.monotonic()
    for key, title, make in scenes(args):
        if only and key not in only:
            continue
        src = os.path.join(args.work, key)
        count = make(src)
        if key == args.memory_scene or not first_src:
            first_src = (src, count)
        pattern = os.path.join(src, "%04d.bmp")
        files = [os.path.join(src, "%04d.bmp" % i) for i in range(count)]
        work = os.path.join(args.work, key + "-q")
        os.makedirs(work)

        def ours(q):
            out = os.path.join(args.work, "%s-tovrik%s.gif" % (key, "" if q is None else "-q%d" % q))
            cmd = [args.tool, "--delay", str(DELAY_CS), "-o", out] + ([] if q is None else ["--quality", str(q)])
            return cmd + files, out

        cmd, out = ours(None)
        secs, peak = peak_kb(cmd)
        results = {"tovrik-gif": Result("tovrik-gif", out, secs, *quality(out, pattern, count, work))}
        ours_files.append(out)
        ff_out = os.path.join(args.work, key + "-ffmpeg.gif")
        ff_cmd = ["ffmpeg", "-hide_banner", "-nostats", "-y", "-framerate", str(FPS), "-i", pattern,
                  "-vf", "split[s0][s1];[s0]palettegen=stats_mode=diff[p];"
                         "[s1][p]paletteuse=dither=none:diff_mode=rectangle", ff_out]
        t, _ = run(ff_cmd)
        results["ffmpeg"] = Result("ffmpeg", ff_out, t, *quality(ff_out, pattern, count, work))
        gs_out = os.path.join(args.work, key + "-gifsicle.gif")
        t2, _ = run(["gifsicle", "-O3", "-o", gs_out, ff_out])
        results["gifsicle -O3"] = Result("gifsicle -O3", gs_out, t + t2, *quality(gs_out, pattern, count, work))
        swept = []
        for q in sweep:
            cmd, out = ours(q)
            t, _ = run(cmd)
            swept.append((q, Result("q%d" % q, out, t, *quality(out, pattern, count, work))))
        ratio = paired_time_ratio(ours(None)[0], ff_cmd, args.time_pairs) if args.time_pairs else float("nan")

        peers = [results["ffmpeg"], results["gifsicle -O3"]]
        best_bytes = min(p.bytes for p in peers)
        best_psnr = max(p.psnr for p in peers)
        best_ssim = max(p.ssim for p in peers)
        me = results["tovrik-gif"]
        points = [(r.psnr, r.bytes) for _, r in swept] + [(me.psnr, me.bytes)]
        spoints = [(r.ssim, r.bytes) for _, r in swept] + [(me.ssim, me.bytes)]
        at_psnr, at_ssim = interpolate(points, best_psnr), interpolate(spoints, best_ssim)
        matched = None if at_psnr is None or at_ssim is None else max(at_psnr, at_ssim)
        ff = results["ffmpeg"]
        gap = [a - b for a, b in zip(me.frames, ff.frames)]
        ssim_gap = [a - b for a, b in zip(me.ssim_frames, ff.ssim_frames)]
        row = dict(key=key, title=title, count=count, results=results, swept=swept, best_bytes=best_bytes,
                   matched=matched, time_ratio=ratio, peak=peak, worst_gap=min(gap) if gap else 0.0,
                   worst_gap_frame=gap.index(min(gap)) if gap else -1,
                   worst_ssim_gap=min(ssim_gap) if ssim_gap else 0.0)
        rows.append(row)
        print("%-10s %2d frames: %s" % (key, count, title))
        for r in list(results.values()) + [r for _, r in swept]:
            print("    %-14s %6.2fs %10d B  PSNR %6.2f  worst %6.2f  SSIM %.4f"
                  % (r.name, r.secs, r.bytes, r.psnr, r.worst, r.ssim))
        print("    default: bytes %.2fx of the smallest peer; at matched quality %s; frame PSNR vs ffmpeg "
              "worst %+.2f dB (frame %d), frame SSIM vs ffmpeg worst %+.4f; time %.3fx ffmpeg; peak %d MB"
              % (me.bytes / best_bytes, "%.2fx" % (matched / best_bytes) if matched else "out of reach",
                 row["worst_gap"], row["worst_gap_frame"], row["worst_ssim_gap"], ratio, peak // 1024))
        sys.stdout.flush()

    md = ["| scene | encoder | seconds | bytes | PSNR dB | worst frame dB | SSIM |", "|---|---|---:|---:|---:|---:|---:|"]
    for row in rows:
        for r in row["results"].values():
            md.append("| %s | %s | %.2f | %d | %.2f | %.2f | %.4f |"
                      % (row["key"], r.name, r.secs, r.bytes, r.psnr, r.worst, r.ssim))
    md += ["", "| scene | bytes ÷ smallest peer at matched PSNR and SSIM | bytes ÷ smallest peer, default "
               "| PSNR ours / ffmpeg | SSIM ours / ffmpeg | worst frame: ours − ffmpeg dB | time ÷ ffmpeg "
               "| peak MB |",
           "|---|---:|---:|---|---|---:|---:|---:|"]
    for row in rows:
        me, ff = row["results"]["tovrik-gif"], row["results"]["ffmpeg"]
        md.append("| %s | %s | %.2f | %.1f / %.1f dB | %.4f / %.4f | %+.2f | %.3f | %d |" % (
            row["title"], "%.2f" % (row["matched"] / row["best_bytes"]) if row["matched"] else "n/a",
            me.bytes / row["best_bytes"], me.psnr, ff.psnr, me.ssim, ff.ssim, row["worst_gap"],
            row["time_ratio"], row["peak"] // 1024))
    if args.memory_frames and first_src:
        src, count = first_src
        peaks = []
        for n in (max(1, args.memory_frames // 10), args.memory_frames):
            files = [os.path.join(src, "%04d.bmp" % (i % count)) for i in range(n)]
            out = os.path.join(args.work, "memory-%d.gif" % n)
            _, kb = peak_kb([args.tool, "--delay", str(DELAY_CS), "-o", out] + files)
            peaks.append((n, kb, os.path.getsize(out)))
        md += ["", "Peak memory (%s cycled): " % os.path.basename(src)
               + ", ".join("%d frames %d MB (file %.1f MB)" % (n, kb // 1024, size / 1e6) for n, kb, size in peaks)]
    text = "\n".join(md)
    print()
    print(text)
    print("\nbench total %.0fs" % (time.monotonic() - total_start))
    if args.md:
        with open(args.md, "w") as f:
            f.write(text + "\n")
    if args.check_decoders:
        check = subprocess.run([sys.executable, os.path.join(ROOT, "tests", "decoders", "check_decoders.py"),
                                "--work", os.path.join(args.work, "decoders")] + ours_files)
        if check.returncode != 0:
            sys.exit("bench: decoders disagree on a tovrik-gif file")


if __name__ == "__main__":
    main()
