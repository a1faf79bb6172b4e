#!/usr/bin/env python3
"""Compile a .theme text file into a .she skin file (see docs/skin-format.md).

usage: compile_theme.py INPUT.theme OUTPUT.she
"""
import struct
import sys

PARTS = ["window", "button", "check", "radio", "group", "combo", "label", "list"]
STATES = ["normal", "hot", "pressed", "focused", "disabled"]
NO_FILL, HORIZONTAL = 1, 2
DEFAULTS = {"face": (0xFFFFFF, 0xFFFFFF, 0), "border": 0, "border-width": 0,
            "radius": 0, "text": 0, "mark": 0}


class ThemeError(Exception):
    pass


def colour(word, where):
    if len(word) != 7 or word[0] != "#":
        raise ThemeError(f"{where}: expected #rrggbb, got {word!r}")
    try:
        return int(word[1:], 16)
    except ValueError:
        raise ThemeError(f"{where}: expected #rrggbb, got {word!r}") from None


def small_int(word, limit, where):
    if not word.isdigit() or int(word) > limit:
        raise ThemeError(f"{where}: expected 0..{limit}, got {word!r}")
    return int(word)


def parse_value(key, value, where):
    words = value.split()
    if key == "face":
        if words == ["none"]:
            return (0, 0, NO_FILL)
        flags = 0
        if words and words[-1] == "horizontal":
            flags, words = HORIZONTAL, words[:-1]
        if len(words) not in (1, 2):
            raise ThemeError(f"{where}: face is 'none', one colour or two")
        top = colour(words[0], where)
        return (top, colour(words[-1], where), flags)
    if len(words) != 1:
        raise ThemeError(f"{where}: one value expected for {key}")
    if key in ("border", "text", "mark"):
        return colour(words[0], where)
    if key == "radius":
        return small_int(words[0], 16, where)
    if key == "border-width":
        return small_int(words[0], 4, where)
    raise ThemeError(f"{where}: unknown key {key!r}")


def read_theme(path):
    name, sections, current = None, {}, None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            where = f"{path}:{number}"
            line = raw.strip()
            # Whole-line comments only: colours begin with '#' too.
            if not line or line.startswith("# ") or line == "#":
                continue
            if line.startswith("["):
                head = line.strip("[]").split(".")
                part, state = head[0], head[1] if len(head) > 1 else "normal"
                if part not in PARTS or state not in STATES or len(head) > 2:
                    raise ThemeError(f"{where}: unknown section {line}")
                current = (part, state)
                if current in sections:
                    raise ThemeError(f"{where}: section {line} given twice")
                sections[current] = {}
                continue
            key, sep, value = (s.strip() for s in line.partition("="))
            if not sep:
                raise ThemeError(f"{where}: expected key = value")
            if current is None:
                if key != "name":
                    raise ThemeError(f"{where}: only name may come before a section")
                name = value
                continue
            sections[current][key] = parse_value(key, value, where)
    if not name:
        raise ThemeError(f"{path}: no name")
    for part in PARTS:
        if (part, "normal") not in sections:
            raise ThemeError(f"{path}: no [{part}] section")
    return name, sections


def build(name, sections):
    records = b""
    for (part, state), keys in sorted(sections.items(),
                                      key=lambda kv: (PARTS.index(kv[0][0]), STATES.index(kv[0][1]))):
        style = dict(DEFAULTS)
        style.update(sections[(part, "normal")])
        style.update(keys)
        top, bottom, flags = style["face"]
        records += struct.pack("<BBBBB3xIIIII", PARTS.index(part), STATES.index(state), flags,
                               style["radius"], style["border-width"], top, bottom,
                               style["border"], style["text"], style["mark"])
    name_bytes = name.encode("utf-8")
    if len(name_bytes) > 64:
        raise ThemeError(f"name longer than 64 bytes: {name}")
    body = b"NAME" + struct.pack("<I", len(name_bytes)) + name_bytes
    body += b"STYL" + struct.pack("<I", len(records)) + records
    checksum = 2166136261
    for byte in body:
        checksum = ((checksum ^ byte) * 16777619) & 0xFFFFFFFF
    return b".SHE" + struct.pack("<HHII", 1, 16, 16 + len(body), checksum) + body


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        data = build(*read_theme(argv[1]))
    except ThemeError as e:
        print(f"compile_theme: {e}", file=sys.stderr)
        return 1
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
