#!/usr/bin/env python3
"""Writes the installer's include file for one bundle folder (tarvel.nsi reads it).

    make_file_list.py STAGE OUTPUT

Defines ESTIMATED_SIZE_KB and two macros, in a fixed order (sorted by path), so that the same
bundle always gives the same installer:
  INSTALL_FILES <dir>     copies every file of STAGE into <dir>, folder by folder;
  WRITE_FILE_LIST <handle> writes the installed files, then their folders deepest first (each
                          with a trailing backslash), one per line, for the uninstaller and the
                          next upgrade.
"""
import os
import sys


def main():
    stage, output = sys.argv[1], sys.argv[2]
    files = []
    folders = set()
    size = 0
    for root, dirs, names in os.walk(stage):
        dirs.sort()
        relative_root = os.path.relpath(root, stage)
        if relative_root != ".":
            folders.add(relative_root)
        for name in sorted(names):
            path = os.path.join(root, name)
            if os.path.islink(path) or not os.path.isfile(path):
                sys.exit("make_file_list: not a plain file: %s" % path)
            files.append(os.path.relpath(path, stage))
            size += os.path.getsize(path)
    files.sort()

    def windows(path):
        return path.replace("/", "\\")

    def quoted(text):
        # NSIS strings: $ and " are the only characters with a meaning inside double quotes.
        return text.replace("$", "$$").replace('"', '$\\"')

    lines = ["; Written by make_file_list.py; do not edit.",
             "!define ESTIMATED_SIZE_KB %d" % ((size + 1023) // 1024),
             "!macro INSTALL_FILES DIR"]
    current = None
    for path in files:
        folder = os.path.dirname(path)
        if folder != current:
            target = "${DIR}" + ("\\" + quoted(windows(folder)) if folder else "")
            lines.append('  SetOutPath "%s"' % target)
            current = folder
        lines.append('  File "%s"' % quoted(os.path.join(os.path.abspath(stage), path)))
    lines.append("!macroend")
    lines.append("!macro WRITE_FILE_LIST HANDLE")
    entries = [windows(path) for path in files]
    entries += [windows(folder) + "\\" for folder in
                sorted(folders, key=lambda f: (-f.count("/"), f))]
    for entry in entries:
        lines.append('  FileWriteUTF16LE ${HANDLE} "%s$\\r$\\n"' % quoted(entry))
    lines.append("!macroend")
    with open(output, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
