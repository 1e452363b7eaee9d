#!/usr/bin/env python3
"""Checks that no source file includes a header of a higher layer.

The layers, lowest first: base < fileio < journal < definition < machine <
records, prerequisites < engine < controls < ui < application (session/ and
app/).  A file may include its own layer and lower ones; records and
prerequisites stand side by side and include neither the other.  The
companion programs and the tools sit beside records: they may use the
stored forms and the definition, never the engine, a screen or the
application layer.

The known list holds the upward includes that are still to be taken out,
one "file -> header" a line.  A new upward include fails the check, and so
does a listed one that is gone, so that the list only ever shrinks.
"""
import argparse
import os
import re
import sys

RANKS = {
    "base": 0, "fileio": 1, "journal": 2, "definition": 3, "machine": 4,
    "records": 5, "prerequisites": 5, "engine": 6, "controls": 7, "ui": 8,
    "session": 9, "app": 9,
}
# Where a folder outside src/ stands among the layers.
OUTSIDE_RANK = {"companions": 5, "tools": 5}
INCLUDE = re.compile(r'\s*#\s*include\s+"([a-z_]+)/[^"]+"')


def layer_of(relpath):
    parts = relpath.split("/")
    if parts[0] == "src" and len(parts) > 2 and parts[1] in RANKS:
        return parts[1], RANKS[parts[1]]
    if parts[0] in OUTSIDE_RANK:
        return parts[0], OUTSIDE_RANK[parts[0]]
    return None, None


def upward_includes(root):
    found = set()
    for top in ("src", "companions", "tools"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                layer, rank = layer_of(rel)
                if layer is None:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if not m or m.group(1) not in RANKS:
                            continue
                        target = m.group(1)
                        header = line.split('"')[1]
                        side_by_side = RANKS[target] == rank and target != layer and layer in RANKS
                        if RANKS[target] > rank or side_by_side:
                            found.add(f"{rel} -> {header}")
    return found


def read_known(path):
    known = set()
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if line:
                known.add(re.sub(r"\s*->\s*", " -> ", line))
    return known


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the project's top folder")
    parser.add_argument("--known", required=True, help="the list of upward includes still to go")
    args = parser.parse_args()
    found = upward_includes(args.root)
    known = read_known(args.known)
    failed = False
    for entry in sorted(found - known):
        print(f"upward include: {entry}")
        failed = True
    for entry in sorted(known - found):
        print(f"gone, take it off {os.path.basename(args.known)}: {entry}")
        failed = True
    print(f"{len(found)} upward includes left to take out" if not failed else "layer check failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
