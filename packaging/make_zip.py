#!/usr/bin/env python3
"""Writes the zip of a bundle folder, the same bytes for the same files at any time:

    make_zip.py STAGE TOP_FOLDER OUTPUT

Every entry lies under TOP_FOLDER/, in sorted order, with the time of SOURCE_DATE_EPOCH (UTC;
zip times have two-second steps and start in 1980) and fixed permissions.
"""
import os
import sys
import time
import zipfile


def main():
    stage, top, output = sys.argv[1], sys.argv[2], sys.argv[3]
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    entries = []
    for root, dirs, names in os.walk(stage):
        dirs.sort()
        relative = os.path.relpath(root, stage)
        folder = top if relative == "." else top + "/" + relative.replace(os.sep, "/")
        entries.append((folder + "/", None))
        for name in sorted(names):
            entries.append((folder + "/" + name, os.path.join(root, name)))
    entries.sort()
    with zipfile.ZipFile(output, "w") as archive:
        for name, path in entries:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 0  # MS-DOS attributes, as a zip made on Windows
            if path is None:
                info.external_attr = 0x10  # a folder
                archive.writestr(info, b"")
                continue
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0x20  # an archive-flagged file
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)


if __name__ == "__main__":
    main()
