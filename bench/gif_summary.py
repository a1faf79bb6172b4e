#!/usr/bin/python3
"""Prints a GIF's logical screen, image count, total delay and the most
common delays without decoding pixels: walks the blocks, so a long
full-screen recording takes milliseconds. With --ticks PERIOD_CS, prints only
the number of timer ticks the delays stand for.
Usage: gif_summary.py [--ticks PERIOD_CS] FILE"""
import collections
import struct
import sys


def summary(data):
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise ValueError("not a GIF")
    width, height, flags = struct.unpack_from("<HHB", data, 6)
    pos = 13
    if flags & 0x80:
        pos += 3 << ((flags & 7) + 1)
    images = 0
    delays = collections.Counter()
    while pos < len(data):
        block = data[pos]
        if block == 0x3B:  # trailer
            break
        if block == 0x21:  # extension: label, then sub-blocks
            if data[pos + 1] == 0xF9:
                delays[struct.unpack_from("<H", data, pos + 4)[0]] += 1
            pos += 2
        elif block == 0x2C:  # image descriptor, local table, LZW minimum code size
            images += 1
            local = data[pos + 9]
            pos += 10
            if local & 0x80:
                pos += 3 << ((local & 7) + 1)
            pos += 1
        else:
            raise ValueError(f"unexpected block 0x{block:02x} at {pos}")
        while data[pos]:
            pos += data[pos] + 1
        pos += 1
    return width, height, images, delays


if __name__ == "__main__":
    args = sys.argv[1:]
    period_cs = int(args[1]) if args[0] == "--ticks" else 0
    with open(args[-1], "rb") as f:
        w, h, n, delays = summary(f.read())
    total = sum(cs * count for cs, count in delays.items())
    if period_cs:
        print(round(total / period_cs))
    else:
        common = ", ".join(f"{cs} cs x {count}" for cs, count in delays.most_common(3))
        print(f"{w}x{h}, {n} images, {total / 100:.1f} s of delays ({common})")
