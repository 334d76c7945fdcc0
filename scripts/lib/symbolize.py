#!/usr/bin/env python3
"""Turns the frames of a Tarvel crash report into functions, source files and lines.

    scripts/symbolize REPORT [FOLDER...]

Prints the report with each frame of a module whose debug information is found followed by its
function and FILE:LINE (with the functions inlined into it), using x86_64-w64-mingw32-addr2line.
The debug information is looked for in the FOLDERs, by default those of this tree's Windows
builds: build/windows-release/debug (the Release bundle's debug files), then build/windows/bin,
build/windows/bundle and build/windows/application (the Debug build's files, which keep their
debug information). A module is matched by the identity the report gives it: a stripped file's
.gnu_debuglink (the debug file's name and CRC-32), else the file's link time stamp and image
size. A file of the right name whose identity differs is refused in one line (exit 1): its lines
would be another build's. Modules without a file (the system's) stay as module+offset, and each
module of the frames for which no debug file was found is named on standard error. When none of
the frames could be named (no debug information for any of their modules, ours among them),
the exit code is 3.
"""

import os
import re
import struct
import subprocess
import sys
import zlib

ADDR2LINE = "x86_64-w64-mingw32-addr2line"
HERE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_FOLDERS = [
    "build/windows-release/debug",
    "build/windows/bin",
    "build/windows/bundle",
    "build/windows/application",
]

FRAME = re.compile(r"^  #(?P<index>\d+) (?P<module>.+)\+0x(?P<offset>[0-9a-f]+)$")
MODULE = re.compile(
    r"^  0x(?P<base>[0-9a-f]+) 0x(?P<size>[0-9a-f]+) (?P<name>.+?) stamp 0x(?P<stamp>[0-9a-f]+)"
    r"(?: debuglink (?P<link>.+) crc 0x(?P<crc>[0-9a-f]+))?$")


class Refusal(Exception):
    pass


def pe_header(path):
    """(image base, time stamp, image size) of a PE file, or None when it is none."""
    with open(path, "rb") as file:
        data = file.read(4096)
    if len(data) < 0x40 or data[:2] != b"MZ":
        return None
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return None
    stamp = struct.unpack_from("<I", data, pe + 8)[0]
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        return None
    image_base = struct.unpack_from("<Q", data, optional + 24)[0]
    image_size = struct.unpack_from("<I", data, optional + 56)[0]
    return image_base, stamp, image_size


def crc32_of(path):
    crc = 0
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            crc = zlib.crc32(block, crc)
    return crc & 0xFFFFFFFF


def debug_file_of(module, folders):
    """The file with `module`'s debug information, None when no folder has one; raises Refusal
    when files of its name are there but none is the one the report names."""
    wrong = None
    name = module["link"] or module["name"]
    for folder in folders:
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            continue
        if module["link"]:
            crc = crc32_of(path)
            if crc == int(module["crc"], 16):
                return path
            wrong = (f"{path} is not the debug file of {module['name']} in this report "
                     f"(its CRC-32 is 0x{crc:08x}, the report's 0x{module['crc']})")
        else:
            header = pe_header(path)
            if header and header[1] == int(module["stamp"], 16) and \
                    header[2] == int(module["size"], 16):
                return path
            found = f"stamp 0x{header[1]:08x}, size 0x{header[2]:x}" if header else "no PE file"
            wrong = (f"{path} is not the {module['name']} of this report ({found}; the report's "
                     f"stamp 0x{module['stamp']}, size 0x{module['size']})")
    if wrong:
        raise Refusal(wrong)
    return None


def locate(path, offsets):
    """addr2line's answer for each offset into the image: a list of (function, place), the
    innermost first (an inlined call before the function it is inlined into)."""
    header = pe_header(path)
    if header is None:
        return {}
    image_base = header[0]
    addresses = [f"0x{image_base + offset:x}" for offset in offsets]
    output = subprocess.run([ADDR2LINE, "-e", path, "-f", "-C", "-i", "-a"] + addresses,
                            check=True, capture_output=True, text=True).stdout.splitlines()
    answers = {}
    current = None
    pending = None
    for line in output:
        if re.fullmatch(r"0x[0-9a-f]+", line):
            current = int(line, 16) - image_base
            answers[current] = []
            pending = None
        elif pending is None:
            pending = line
        else:
            # Our files are named from the checkout's root, the folder of the compile being
            # "." (cmake/release.cmake): "./runner/main.cpp" reads as "runner/main.cpp".
            answers[current].append((pending, line[2:] if line.startswith("./") else line))
            pending = None
    return answers


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    report_path = argv[1]
    folders = argv[2:] or [os.path.join(HERE, folder) for folder in DEFAULT_FOLDERS]
    with open(report_path, encoding="utf-8", errors="replace") as file:
        lines = file.read().splitlines()

    modules = {}
    for line in lines:
        match = MODULE.match(line)
        if match:
            modules[match["name"]] = match.groupdict()
    frames = []
    for line in lines:
        match = FRAME.match(line)
        if match:
            index, offset = int(match["index"]), int(match["offset"], 16)
            # A return address: the call is the byte before it.
            frames.append((match["module"], offset - 1 if index > 0 else offset))

    answers = {}
    missing = []
    try:
        # In the order of the frames, the crashing module first.
        for name in dict.fromkeys(module for module, _ in frames):
            path = debug_file_of(modules[name], folders) if name in modules else None
            if path:
                offsets = sorted({offset for module, offset in frames if module == name})
                answers[name] = locate(path, offsets)
            else:
                missing.append(name)
    except Refusal as refusal:
        print(f"symbolize: refused: {refusal}", file=sys.stderr)
        return 1
    for name in missing:
        module = modules.get(name)
        wanted = f" ({module['link']})" if module and module["link"] else ""
        print(f"symbolize: no debug file for {name}{wanted} in {', '.join(folders)}",
              file=sys.stderr)
    named = 0

    for line in lines:
        match = FRAME.match(line)
        if not match:
            print(line)
            continue
        index, offset = int(match["index"]), int(match["offset"], 16)
        places = answers.get(match["module"], {}).get(offset - 1 if index > 0 else offset, [])
        known = [(function, place) for function, place in places if function != "??"]
        if not known:
            print(line)
            continue
        function, place = known[0]
        named += 1
        print(f"{line} in {function} at {place}")
        for function, place in known[1:]:
            print(f"{' ' * len(line)}    inlined into {function} at {place}")
    if frames and named == 0:
        print("symbolize: none of the frames could be named", file=sys.stderr)
        return 3
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
