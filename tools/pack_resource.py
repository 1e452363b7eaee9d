#!/usr/bin/env python3
"""Packs a file that a program carries as a resource: "KVXZ", the file's
size (32 bits, little-endian), then the file as one zlib stream (whose
check value lets the program refuse damaged bytes).  base/resources.cpp
unpacks it; a resource without the mark is taken as it stands."""
import struct
import sys
import zlib


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        data = f.read()
    packed = b"KVXZ" + struct.pack("<I", len(data)) + zlib.compress(data, 9)
    with open(target, "wb") as f:
        f.write(packed)


if __name__ == "__main__":
    main()
