#!/usr/bin/env python3
"""Builds the language file that Setup.exe carries as resource RCDATA 20.

The translations are kept as readable UTF-8 under src/resources/translations/
(header.txt with the ADDLANGUAGE lines, then one file per language holding its
series block, named so that they sort in header order).  The program reads
UTF-16 little-endian text with a byte-order mark and CR LF line ends, so this
script writes exactly that to src/resources/SetupTranslations.txt.

  make_language_file.py           rewrite the language file
  make_language_file.py --check   fail when the language file is out of date
"""
import argparse
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = ROOT / "src" / "resources" / "translations"
OUTPUT = ROOT / "src" / "resources" / "SetupTranslations.txt"


def read_lines(path):
    text = path.read_text(encoding="utf-8")
    if text.startswith("\ufeff"):
        text = text[1:]
    return text.replace("\r\n", "\n").rstrip("\n").split("\n")


def build():
    lines = read_lines(SOURCES / "header.txt")
    for series_file in sorted(p for p in SOURCES.glob("*.txt") if p.name != "header.txt"):
        lines.append("")
        lines.extend(read_lines(series_file))
    text = "\ufeff" + "\r\n".join(lines) + "\r\n"
    return text.encode("utf-16-le")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    wanted = build()
    if args.check:
        if not OUTPUT.exists() or OUTPUT.read_bytes() != wanted:
            print(f"{OUTPUT} does not match {SOURCES}; run tools/make_language_file.py", file=sys.stderr)
            return 1
        return 0
    OUTPUT.write_bytes(wanted)
    return 0


if __name__ == "__main__":
    sys.exit(main())
