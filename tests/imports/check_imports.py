#!/usr/bin/env python3
"""Checks that shipped programs will start on Windows XP SP3.

Wine exports every API whatever version it claims to be, so only the import
table can show that a program would fail to load on an older Windows.  Each
program must be a 32-bit (i386) PE image for the GUI subsystem, import by
name only Windows' Known DLLs (any other DLL of the imported name that lies
beside the program would be loaded in its place), and import only functions
on the allowed list, which holds functions that Windows XP SP3 exports.
Newer functions have to be resolved at run time.  The forbidden list names
well-known traps so that a mistake in the allowed list is caught as well.
"""
import argparse
import re
import subprocess
import sys


def read_list(path):
    allowed, forbidden = set(), {}
    section = None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            m = re.fullmatch(r"\[(allowed|forbidden)\s+([\w.]+)\]", line, re.I)
            if m:
                section = (m.group(1).lower(), m.group(2).lower())
                continue
            if section is None:
                raise SystemExit(f"{path}: entry outside a section: {line}")
            kind, dll = section
            if kind == "allowed":
                allowed.add((dll, line))
            else:
                forbidden[(dll, line)] = raw.split("#", 1)[1].strip() if "#" in raw else ""
    return allowed, forbidden


def read_names(path):
    with open(path, encoding="utf-8") as f:
        return {line.split("#", 1)[0].strip().lower() for line in f} - {""}


def imports_of(objdump, exe):
    out = subprocess.run([objdump, "-p", exe], check=True, capture_output=True, text=True).stdout
    info = {"format": None, "subsystem": None, "imports": []}
    m = re.search(r"file format (\S+)", out)
    info["format"] = m.group(1) if m else None
    m = re.search(r"^Subsystem\s+(\S+)", out, re.M)
    info["subsystem"] = int(m.group(1), 16) if m else None
    dll = None
    for line in out.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1).lower()
            continue
        m = re.match(r"\s+[0-9a-f]+\s+\d+\s+(\S+)\s*$", line)
        if dll and m:
            info["imports"].append((dll, m.group(1)))
        elif dll and not line.strip():
            dll = None
    return info


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--allowed", required=True)
    ap.add_argument("--known-dlls", required=True,
                    help="file of the DLL names that may be imported by name")
    ap.add_argument("--objdump", default="i686-w64-mingw32-objdump")
    ap.add_argument("--console-ok", action="append", default=[],
                    help="program name that may use the console subsystem")
    ap.add_argument("--dlls-only", action="store_true",
                    help="check only the DLL names (tools that run on the package builder's "
                         "Windows, not on XP)")
    ap.add_argument("programs", nargs="+")
    args = ap.parse_args()

    allowed, forbidden = read_list(args.allowed)
    clash = allowed & set(forbidden)
    problems = [f"allowed list also forbids {d}!{f}" for d, f in sorted(clash)]
    system_dlls = {d for d, _ in allowed}
    known_dlls = read_names(args.known_dlls)

    for exe in args.programs:
        info = imports_of(args.objdump, exe)
        name = exe.replace("\\", "/").rsplit("/", 1)[-1]
        if info["format"] != "pei-i386":
            problems.append(f"{name}: not a 32-bit PE image ({info['format']})")
        want = 3 if name in args.console_ok else 2
        if info["subsystem"] != want:
            problems.append(f"{name}: subsystem {info['subsystem']}, expected {want}")
        if not info["imports"]:
            problems.append(f"{name}: no imports found (objdump output not understood)")
        for dll in sorted({d for d, _ in info["imports"]} - known_dlls):
            problems.append(f"{name}: imports {dll} by name, which is not one of Windows' Known DLLs: "
                            "a DLL of that name beside the program is loaded instead "
                            "(load it at run time from the system folder)")
        for dll, func in info["imports"]:
            if args.dlls_only or dll not in known_dlls:
                continue
            if dll not in system_dlls:
                problems.append(f"{name}: imports {dll}, which is not a Windows system DLL on the list")
            elif (dll, func) in forbidden:
                problems.append(f"{name}: imports {dll}!{func}, missing on Windows XP: {forbidden[(dll, func)]}")
            elif (dll, func) not in allowed:
                problems.append(f"{name}: imports {dll}!{func}, not on the XP SP3 list "
                                "(check that XP exports it and add it, or resolve it at run time)")
        print(f"{name}: {len(info['imports'])} imports checked")

    for p in problems:
        print("FAIL:", p)
    if not problems:
        print("every import is available on Windows XP SP3")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
