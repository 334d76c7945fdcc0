"""What the package tests under Wine share (package_test.py, the per-user installer and the zip;
msi_test.py, the MSI): the build and the Wine prefix they run on, the commands they run, the
packages they make, Tarvel.exe started and closed, the registry and files they read, and the
runner of their cases with its JUnit report.

Both run as `TEST.py BUILD_FOLDER REPORT`, from packaging/wine_package_test.sh, which gives them
a Wine prefix of their own (TARVEL_WINEPREFIX) and a display (TARVEL_DISPLAY).
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import xml.sax.saxutils
import zipfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1])
REPORT = sys.argv[2]
BUNDLE = os.path.join(BUILD, "bundle")
PREFIX = os.environ["TARVEL_WINEPREFIX"]
WINE_RUN = os.path.join(HERE, "scripts", "wine-run")
WINDOW_TOOL = os.path.join(BUILD, "bin", "tarvel_window_tool.exe")
CERTIFICATE = os.path.join(BUILD, "signing", "certificate.pem")
NEW_VERSION = open(os.path.join(HERE, "packaging", "VERSION")).read().split()[0]
OLD_VERSION = "0.9.0.1"
# The files only the old version ships.
RETIRED = ["retired_plugin.dll", "data/flutter_assets/retired.json"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def work_folder(name):
    """A folder of the build for one test's files, emptied."""
    work = os.path.join(BUILD, name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    return work


def run(command, timeout=600, **kwargs):
    """Runs a command to its end; its output, both streams, is in the result's stdout. Through
    a file, not a pipe: a Wine service that a program starts keeps the program's output open
    long after the program ended, and a reader of a pipe would wait for it."""
    with tempfile.TemporaryFile() as output:
        result = subprocess.run(command, stdout=output, stderr=subprocess.STDOUT,
                                timeout=timeout, **kwargs)
        output.seek(0)
        result.stdout = output.read().decode("utf-8", "replace")
    return result


def wine(*args, timeout=120):
    return run([WINE_RUN] + list(args), timeout=timeout)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def users_folder():
    users = os.path.join(PREFIX, "drive_c", "users")
    names = [name for name in os.listdir(users) if name != "Public"]
    check(len(names) == 1, "one user in the Wine prefix, not %s" % names)
    return os.path.join(users, names[0])


def package(out, *args, env=None):
    result = run([os.path.join(HERE, "scripts", "package"), "--out", out] + list(args),
                 env=env)
    check(result.returncode == 0, "scripts/package %s failed:\n%s" % (" ".join(args),
                                                                      result.stdout))
    return result.stdout


def old_bundle(work):
    """A copy of the bundle in WORK that ships the RETIRED files too, for the old version."""
    bundle = os.path.join(work, "old-bundle")
    shutil.copytree(BUNDLE, bundle)
    shutil.copy(os.path.join(BUNDLE, "app_links_plugin.dll"), os.path.join(bundle, RETIRED[0]))
    with open(os.path.join(bundle, RETIRED[1]), "w") as retired:
        retired.write("{}\n")
    return bundle


def zip_files(path):
    """The files of a package's zip: relative path -> bytes (without the top folder)."""
    with zipfile.ZipFile(path) as archive:
        return {name.split("/", 1)[1]: archive.read(name) for name in archive.namelist()
                if not name.endswith("/")}


def folder_files(folder):
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as source:
                files[os.path.relpath(path, folder).replace(os.sep, "/")] = source.read()
    return files


def digest(files):
    return {name: hashlib.sha256(data).hexdigest() for name, data in files.items()}


def registry_values(key):
    """The values of a key as {name: text} (a value without data as ""); None when the key
    does not exist."""
    result = wine("reg", "query", key)
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.replace("\r", "").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2] if len(parts) == 3 else ""
    return values


class RunningTarvel:
    """Tarvel.exe from a folder, started under Wine and shown; closed (and its exit code
    checked) when the block ends."""

    def __init__(self, folder):
        self.folder = folder
        self.code = None

    def __enter__(self):
        self.process = subprocess.Popen(
            [WINE_RUN, os.path.join(self.folder, "Tarvel.exe")], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        # As scripts/run waits: in short steps while the program lives (a busy machine may
        # take long over the first start of a new Wine prefix).
        deadline = time.monotonic() + 180
        while True:
            if self.process.poll() is not None:
                raise Failure("Tarvel.exe from %s ended with %d before its window showed" %
                              (self.folder, self.process.returncode))
            try:
                if wine(WINDOW_TOOL, "wait-shown", "2", timeout=120).returncode == 0:
                    return self
            except subprocess.TimeoutExpired:
                pass
            if time.monotonic() > deadline:
                self.process.kill()
                raise Failure("Tarvel.exe from %s never showed its window" % self.folder)

    def __exit__(self, kind, value, trace):
        wine(WINDOW_TOOL, "close")
        try:
            self.code = self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("Tarvel.exe did not end after it was asked to close")
        if kind is None:
            check(self.code == 0, "Tarvel.exe exited with %d after closing" % self.code)


def run_cases(suite, cases):
    """Runs the cases in order, each on the state the one before left, and writes REPORT (the
    JUnit report, suite SUITE); the exit code: 1 when a case failed."""
    failures = 0
    rows = []
    for case in cases:
        started = time.monotonic()
        message = None
        try:
            case()
            print("[       OK ] %s (%.1f s)" % (case.__name__, time.monotonic() - started),
                  flush=True)
        except Failure as failure:
            message = str(failure)
        except Exception:  # a broken case is a failed case, with its trace
            message = traceback.format_exc()
        if message is not None:
            failures += 1
            print("[  FAILED  ] %s\n%s" % (case.__name__, message), flush=True)
        seconds = time.monotonic() - started
        outcome = "" if message is None else '<failure message=%s>%s</failure>' % (
            xml.sax.saxutils.quoteattr(message.splitlines()[0] if message else ""),
            xml.sax.saxutils.escape(message))
        rows.append('    <testcase name="%s" classname="%s" time="%.3f">%s</testcase>' %
                    (case.__name__, suite, seconds, outcome))
    os.makedirs(os.path.dirname(REPORT), exist_ok=True)
    with open(REPORT, "w") as report:
        report.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        report.write('<testsuites tests="%d" failures="%d" disabled="0" errors="0" '
                     'name="AllTests">\n' % (len(cases), failures))
        report.write('  <testsuite name="%s" tests="%d" failures="%d" disabled="0" '
                     'errors="0">\n' % (suite, len(cases), failures))
        report.write("\n".join(rows) + "\n  </testsuite>\n</testsuites>\n")
    return 1 if failures else 0
