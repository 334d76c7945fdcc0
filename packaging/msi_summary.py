#!/usr/bin/env python3
"""Sets, in place, the fields of a Windows Installer package's summary that wixl takes from the
clock or from a random number: the package code (the revision number, PID 9) and the creation
and last-save times (PIDs 12 and 13). Every other byte stays as it is: the new values have the
lengths of the old ones, and a compound file holds no checksum.

    msi_summary.py PACKAGE PACKAGE_CODE UNIX_TIME     (or set_summary() from Python)

The package is a compound file (MS-CFB); its "\\x05SummaryInformation" stream is a property set
(MS-OLEPS) of one section.
"""
import struct
import sys

SUMMARY = "\x05SummaryInformation"
FREE, END_OF_CHAIN = 0xFFFFFFFF, 0xFFFFFFFE
PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM = 9, 12, 13
VT_LPSTR, VT_FILETIME = 0x1E, 0x40
# From 1601-01-01 to 1970-01-01 in seconds.
FILETIME_EPOCH = 11644473600


class CompoundFile:
    """The sectors of a compound file held in memory: where each byte of a stream lies."""

    def __init__(self, data):
        if data[:8] != b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1":
            raise ValueError("not a compound file")
        self.data = data
        self.sector_size = 1 << struct.unpack_from("<H", data, 0x1E)[0]
        self.mini_size = 1 << struct.unpack_from("<H", data, 0x20)[0]
        first_directory, = struct.unpack_from("<I", data, 0x30)
        self.cutoff, first_mini_fat = struct.unpack_from("<II", data, 0x38)
        first_difat, difat_count = struct.unpack_from("<II", data, 0x44)
        fat_sectors = [s for s in struct.unpack_from("<109I", data, 0x4C) if s != FREE]
        sector = first_difat
        per_sector = self.sector_size // 4
        for _ in range(difat_count):
            entries = struct.unpack_from("<%dI" % per_sector, data, self.offset(sector))
            fat_sectors += [s for s in entries[:-1] if s != FREE]
            sector = entries[-1]
        self.fat = []
        for sector in fat_sectors:
            self.fat += struct.unpack_from("<%dI" % per_sector, data, self.offset(sector))
        mini_fat_bytes = b"".join(data[self.offset(s):self.offset(s) + self.sector_size]
                                  for s in self.chain(first_mini_fat))
        self.mini_fat = struct.unpack("<%dI" % (len(mini_fat_bytes) // 4), mini_fat_bytes)
        self.entries = {}
        for sector in self.chain(first_directory):
            base = self.offset(sector)
            for index in range(self.sector_size // 128):
                entry = base + index * 128
                length, kind = struct.unpack_from("<HB", data, entry + 64)
                if kind == 0 or length < 2:
                    continue
                name = data[entry:entry + length - 2].decode("utf-16-le")
                start, size = struct.unpack_from("<IQ", data, entry + 116)
                self.entries[name] = (kind, start, size & 0xFFFFFFFF if self.sector_size == 512
                                      else size)
        _, root_start, _ = self.entries["Root Entry"]
        self.mini_stream = list(self.chain(root_start))

    def offset(self, sector):
        return (sector + 1) * self.sector_size

    def chain(self, start, table=None):
        table = self.fat if table is None else table
        sector, seen = start, set()
        while sector not in (END_OF_CHAIN, FREE):
            if sector in seen or sector >= len(table):
                raise ValueError("a broken sector chain")
            seen.add(sector)
            yield sector
            sector = table[sector]

    def stream_offsets(self, name):
        """The file offset of every byte of the stream NAME, in order."""
        _, start, size = self.entries[name]
        offsets = []
        if size < self.cutoff:
            for mini in self.chain(start, self.mini_fat):
                position = mini * self.mini_size
                sector = self.mini_stream[position // self.sector_size]
                base = self.offset(sector) + position % self.sector_size
                offsets += range(base, base + self.mini_size)
        else:
            for sector in self.chain(start):
                base = self.offset(sector)
                offsets += range(base, base + self.sector_size)
        if len(offsets) < size:
            raise ValueError("the stream %r is shorter than its size" % name)
        return offsets[:size]


def set_summary(path, package_code, unix_time):
    with open(path, "rb") as source:
        data = bytearray(source.read())
    compound = CompoundFile(bytes(data))
    where = compound.stream_offsets(SUMMARY)
    stream = bytearray(data[o] for o in where)
    section, = struct.unpack_from("<I", stream, 44)
    count, = struct.unpack_from("<I", stream, section + 4)
    properties = dict(struct.unpack_from("<II", stream, section + 8 + 8 * i) for i in range(count))
    for pid in (PID_REVNUMBER, PID_CREATE_DTM, PID_LASTSAVE_DTM):
        if pid not in properties:
            raise ValueError("the summary has no property %d" % pid)
    at = section + properties[PID_REVNUMBER]
    kind, length = struct.unpack_from("<II", stream, at)
    code = package_code.encode("ascii") + b"\0"
    if kind != VT_LPSTR or length != len(code):
        raise ValueError("the package code is no GUID string (type %#x, %d bytes)" %
                         (kind, length))
    stream[at + 8:at + 8 + length] = code
    filetime = (unix_time + FILETIME_EPOCH) * 10_000_000
    for pid in (PID_CREATE_DTM, PID_LASTSAVE_DTM):
        at = section + properties[pid]
        kind, = struct.unpack_from("<I", stream, at)
        if kind != VT_FILETIME:
            raise ValueError("property %d is no time (type %#x)" % (pid, kind))
        struct.pack_into("<Q", stream, at + 4, filetime)
    for offset, byte in zip(where, stream):
        data[offset] = byte
    with open(path, "r+b") as out:
        out.write(data)


if __name__ == "__main__":
    set_summary(sys.argv[1], sys.argv[2], int(sys.argv[3]))
