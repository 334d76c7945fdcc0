#!/usr/bin/env python3
"""Gives one string of a PE file's version block another value, in place:

    set_version_string.py FILE NAME VALUE

The installer gives its uninstaller the installer's own version block (NSIS writes one for
both); the installer runs this on the uninstaller (!uninstfinalize) so that the uninstaller says
what it is. The block keeps its layout and size: VALUE may be no longer than the value it
replaces, whose room it fills up with NULs. An NSIS installer or uninstaller checks its own
bytes at every start against the CRC-32 that follows its data (all but the first 512 bytes, the
PE headers that a signature changes): in such a file that CRC is made anew, once the stored one
was seen to hold. A signature is made afterwards.
"""

import struct
import sys
import zlib

import pe_file

NSIS_SIGNATURE = struct.pack("<I", 0xDEADBEEF) + b"NullsoftInst"
NSIS_NO_CRC = 4  # FH_FLAGS_NO_CRC


def string_value(data, start, size, name):
    """(offset, length in UTF-16 units with its NUL) of the value of the named String."""
    key = (name + "\0").encode("utf-16-le")
    position = start
    while True:
        position = data.find(key, position, start + size)
        if position < 0:
            raise ValueError("the version block has no %s" % name)
        header = position - 6
        if header >= start and (header - start) % 4 == 0:
            length, value_length, kind = struct.unpack_from("<HHH", data, header)
            if kind == 1 and value_length > 0:
                value = (position + len(key) + 3) & ~3
                return value, value_length
        position += 2


def nsis_crc(data):
    """(offset, CRC-32) of an NSIS file's stored CRC and of the one its bytes give; None when the
    file is no NSIS file or checks no CRC. The first header lies at a 512-byte boundary."""
    for header in range(512, len(data) - 28, 512):
        if data[header + 4:header + 20] == NSIS_SIGNATURE:
            flags = struct.unpack_from("<I", data, header)[0]
            length = struct.unpack_from("<i", data, header + 24)[0]
            if flags & NSIS_NO_CRC:
                return None
            end = header + length - 4
            return end, zlib.crc32(bytes(data[512:end]))
    return None


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    path, name, text = sys.argv[1:]
    with open(path, "rb") as file:
        data = bytearray(file.read())
    crc = nsis_crc(data)
    if crc is not None and struct.unpack_from("<I", data, crc[0])[0] != crc[1]:
        sys.exit("%s: its own integrity check does not hold before the change" % path)
    found = pe_file.version_resource(data)
    if found is None:
        sys.exit("%s: no version block" % path)
    start, size = found
    value, units = string_value(data, start, size, name)
    encoded = text.encode("utf-16-le")
    if len(encoded) // 2 + 1 > units:
        sys.exit("%s: %r is longer than the %d characters of %s's room" %
                 (path, text, units - 1, name))
    data[value:value + units * 2] = encoded + bytes(units * 2 - len(encoded))
    if crc is not None:
        struct.pack_into("<I", data, crc[0], nsis_crc(data)[1])
    with open(path, "wb") as file:
        file.write(data)


if __name__ == "__main__":
    main()
