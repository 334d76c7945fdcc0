#!/usr/bin/env python3
"""Checks that the three places that say which folder may use which agree: the folder table of
README.md ("May use"), the table of scripts/lib/include_rule.py, and the CMake links, through
which each target reaches the headers of the folders it links (cmake/reach.cmake). Prints each
disagreement and exits 1 when there is one.

    scripts/lib/folder_map.py

A target's reach is its own folder and, through each library it links, that library's folder
and whatever that library links publicly, on down. The reach of every target of a library
folder must lie within what the include rule allows the folder; a test program's too, but for
what comes through the helpers of testing/, which tests may use. fuzz/ and bench/ may use
everything.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_rule  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# Folders whose allowance the include rule computes instead of listing.
COMPUTED = {"testing", "fuzz", "bench"}


def readme_table():
    """{folder: [folders it may use]} from the README's folder table."""
    table = {}
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as readme:
        for line in readme:
            if not line.startswith("| `"):
                continue
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            if len(cells) != 3:
                continue
            uses = [] if cells[2] == "-" else re.findall(r"`([^`]+)`", cells[2])
            folders = re.findall(r"`([^`(]+)/`", cells[0])
            for folder in folders:
                table[folder] = [use.rstrip("/") for use in uses]
    return table


def cmake_files():
    for directory, subdirectories, files in os.walk(ROOT):
        subdirectories[:] = [d for d in subdirectories
                             if not d.startswith(".") and d not in ("build",)]
        if "CMakeLists.txt" in files:
            yield os.path.join(directory, "CMakeLists.txt")


def commands(text, name):
    """The argument lists of every call of the CMake command `name` in `text`."""
    for match in re.finditer(r"^\s*%s\s*\(([^)]*)\)" % re.escape(name), text, re.M):
        body = re.sub(r"#[^\n]*", "", match.group(1))
        yield body.split()


def read_targets():
    """Each project target's folder, its links ({"public": [...], "private": [...]}) and, for
    a test program, that it is one."""
    folder_of, links, tests = {}, {}, set()
    for path in cmake_files():
        folder = os.path.relpath(os.path.dirname(path), ROOT).replace(os.sep, "/")
        with open(path, encoding="utf-8") as source:
            text = source.read()
        for command in ("add_library", "add_executable"):
            for arguments in commands(text, command):
                if arguments and "$" not in arguments[0]:
                    folder_of[arguments[0]] = folder
        for arguments in commands(text, "tarvel_add_tests"):
            if not arguments:
                continue
            name = arguments[0]
            folder_of[name] = folder
            tests.add(name)
            libraries = []
            if "LIBRARIES" in arguments:
                for item in arguments[arguments.index("LIBRARIES") + 1:]:
                    if item in ("SOURCES", "NO_THREADS"):
                        break
                    libraries.append(item)
            links.setdefault(name, {"public": [], "private": []})["private"] += libraries
        for arguments in commands(text, "target_link_libraries"):
            if not arguments:
                continue
            entry = links.setdefault(arguments[0], {"public": [], "private": []})
            visibility = "public"
            for item in arguments[1:]:
                if item in ("PUBLIC", "INTERFACE"):
                    visibility = "public"
                elif item == "PRIVATE":
                    visibility = "private"
                else:
                    entry[visibility].append(item)
    # Targets of the build's own files (cmake/) stand for third-party libraries.
    for name in [name for name, folder in folder_of.items() if folder.startswith("cmake")]:
        del folder_of[name]
    return folder_of, links, tests


def reach(target, folder_of, links, skip_folder=None):
    """{folder: the chain of targets that brings it} of what `target` can include."""
    found = {}
    stack = [(item, [target]) for item in links.get(target, {}).get("public", []) +
             links.get(target, {}).get("private", [])]
    seen = set()
    while stack:
        item, chain = stack.pop()
        if item in seen or item not in folder_of:
            continue  # A system or third-party library, a variable, or one already walked.
        seen.add(item)
        folder = folder_of[item]
        if skip_folder and folder == skip_folder:
            continue
        found.setdefault(folder, chain + [item])
        stack += [(next_item, chain + [item]) for next_item in links.get(item, {})["public"]] \
            if item in links else []
    return found


def library_folder(folder):
    """The folder of the include rule that `folder` (a CMakeLists.txt's) belongs to."""
    return include_rule.folder_of(folder + "/x")


def main():
    faults = []
    readme = readme_table()
    rule = include_rule.BELOW
    for folder in sorted(set(rule) - COMPUTED):
        if folder not in readme:
            faults.append(f"README.md: no row for {folder}/, which the include rule knows")
        elif sorted(readme[folder]) != sorted(rule[folder]):
            faults.append(f"README.md: {folder}/ may use {', '.join(readme[folder]) or '-'}; "
                          f"the include rule says {', '.join(rule[folder]) or '-'}")
    for folder in sorted(readme):
        if folder not in rule and os.path.isfile(os.path.join(ROOT, folder, "CMakeLists.txt")):
            faults.append(f"README.md: {folder}/ builds targets but the include rule has no "
                          "row for it")

    folder_of, links, tests = read_targets()
    for target in sorted(folder_of):
        home = library_folder(folder_of[target])
        if home is None or home in ("fuzz", "bench"):
            continue
        allowed = set(rule[home]) | {home}
        if target in tests:
            allowed.add("testing")
        through_testing = "testing" if target in tests or home == "testing" else None
        for folder, chain in sorted(reach(target, folder_of, links, through_testing).items()):
            there = library_folder(folder)
            if there is not None and there not in allowed:
                faults.append(f"CMake: {target} ({home}/) reaches {there}/ through "
                              f"{' -> '.join(chain)}, which the include rule does not allow")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
