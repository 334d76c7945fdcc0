#!/usr/bin/env python3
"""Checks which folder may include which: every include of a project header runs down a floor or
stays in its own folder, never up or sideways; and a header named *_internal.h is included only
from its own folder. Prints each include that breaks the rule as FILE:LINE and exits 1 when
there is one.

    scripts/lib/include_rule.py [FILE...]    (default: every C++ file git knows)

The build enforces the same through each target's include reach (cmake/reach.cmake); this check
names the include at fault before a compiler would, and holds for the files of one flavour when
the other is built.
"""

import re
import subprocess
import sys

# Each library folder and the folders below it that it may include, lowest first. A folder's
# own headers are always allowed.
BELOW = {
    "base": [],
    "firebase/support": ["base"],
    "firebase/encodings": ["base", "firebase/support"],
    "firebase/core": ["base", "firebase/support"],
    "firebase/futures": ["base", "firebase/support", "firebase/core"],
    "firebase/heartbeat": ["base", "firebase/support", "firebase/encodings", "firebase/core"],
    "firebase/app": ["base", "firebase/support", "firebase/core", "firebase/heartbeat"],
    "platform/flutter/embedder": ["base"],
    "platform/flutter/client_wrapper": ["base", "platform/flutter/embedder"],
    "platform/application": ["base", "platform/flutter/embedder", "platform/flutter/client_wrapper"],
    "platform/plugins": ["base", "platform/flutter/embedder", "platform/flutter/client_wrapper"],
    "plugins/firebase_core": [
        "base", "firebase/support", "firebase/core", "firebase/heartbeat", "firebase/app",
        "platform/flutter/embedder", "platform/flutter/client_wrapper",
    ],
    "crash": ["base", "firebase/support", "firebase/core"],
    "packaging": ["base"],
    "runner": [
        "base", "platform/flutter/embedder", "platform/flutter/client_wrapper", "platform/plugins",
        "plugins/firebase_core", "crash",
    ],
}
# Test helpers sit above every library; the tests of a folder may use them. Fuzz targets and
# benchmarks sit on top.
BELOW["testing"] = [f for f in BELOW if f != "runner"]
ALL_LIBRARIES = list(BELOW) + ["testing"]
BELOW["fuzz"] = ALL_LIBRARIES
BELOW["bench"] = ALL_LIBRARIES

# The first components of our folders: a quoted include that starts otherwise is a dependency's.
TOP = {folder.split("/")[0] for folder in BELOW}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The library folder that holds `path`: the longest folder of the table it lies in."""
    best = None
    for folder in BELOW:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def is_test(path):
    name = path.rsplit("/", 1)[-1]
    return (name.endswith("_test.cpp") or "_child." in name or name.endswith("_probe.cpp")
            or "/test_programs/" in path)


def main(files):
    faults = 0
    for path in files:
        here = folder_of(path)
        if here is None:
            continue
        allowed = set(BELOW[here]) | {here}
        if is_test(path):
            allowed.add("testing")
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match or match.group(1).split("/")[0] not in TOP:
                    continue
                header = match.group(1)
                if header.endswith("_internal.h") and \
                        header.rsplit("/", 1)[0] != path.rsplit("/", 1)[0]:
                    print(f"{path}:{number}: includes {header}, "
                          "which is internal to another folder")
                    faults += 1
                    continue
                there = folder_of(header)
                if there not in allowed:
                    print(f"{path}:{number}: includes {match.group(1)}, "
                          f"which {here}/ may not use (it runs up or sideways)")
                    faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    paths = sys.argv[1:] or subprocess.run(
        ["git", "ls-files", "*.h", "*.cpp", "*.cpp.in"],
        check=True, capture_output=True, text=True).stdout.split()
    sys.exit(main(paths))
