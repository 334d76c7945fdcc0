#!/usr/bin/env python3
"""Finishes a linked, stripped PE file the way Authenticode signing would, so that removing a
signature gives back exactly the file as built:

    pe_finish.py FILE

pads the file with zero bytes to a multiple of 8 (where a signature would start) and writes its
PE checksum (the linker leaves 0; the signing tool computes it).
"""
import struct
import sys


def checksum(data, field):
    total = 0
    for offset in range(0, len(data) - 1, 2):
        if field <= offset < field + 4:
            continue
        total += data[offset] | data[offset + 1] << 8
        total = (total & 0xFFFF) + (total >> 16)
    if len(data) % 2:
        total += data[-1]
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def main():
    path = sys.argv[1]
    with open(path, "rb") as source:
        data = bytearray(source.read())
    if data[:2] != b"MZ":
        sys.exit("pe_finish: %s is not a PE file" % path)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        sys.exit("pe_finish: %s is not a PE file" % path)
    data += bytes(-len(data) % 8)
    # The checksum field lies 64 bytes into the optional header, after the 20-byte file header.
    field = header + 4 + 20 + 64
    struct.pack_into("<I", data, field, checksum(bytes(data), field))
    with open(path, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
