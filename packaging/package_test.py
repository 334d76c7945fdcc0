#!/usr/bin/env python3
"""End to end, what a Windows user gets: the packages of scripts/package, installed, upgraded,
refused while Tarvel runs and removed under Wine, their signatures, the hardening of the shipped
files, and a second build of the same sources in another folder that must give the same bytes.

    package_test.py BUILD_FOLDER REPORT

Run by packaging/wine_package_test.sh, which gives it a Wine prefix of its own (TARVEL_WINEPREFIX)
and a display (TARVEL_DISPLAY). The cases run in order, each on the state the one before left
(an installed old version, then the upgrade, then the uninstall), as a user would go through
them; a case whose ground is missing fails rather than passing by accident.
"""

import hashlib
import os
import shutil
import sys
import tempfile
import time

import pe_file
from wine_package_test import (BUILD, BUNDLE, CERTIFICATE, HERE, NEW_VERSION, OLD_VERSION,
                               PREFIX, RETIRED, RunningTarvel, check, digest,
                               folder_files, old_bundle, package, registry_values, run,
                               run_cases, users_folder, wine, work_folder, zip_files)

PLANTED_LIBRARY = os.path.join(BUILD, "bin", "planted", "dwmapi.dll")
OBJDUMP = "x86_64-w64-mingw32-objdump"
NM = "x86_64-w64-mingw32-nm"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall"
DOWNGRADE_SWITCH = "/ALLOWDOWNGRADE"

WORK = work_folder("package-test")

LOCAL = os.path.join(users_folder(), "AppData", "Local")
INSTALLED = os.path.join(LOCAL, "Programs", "Tarvel")
SHORTCUT = os.path.join(users_folder(), "AppData", "Roaming", "Microsoft", "Windows",
                        "Start Menu", "Programs", "Tarvel.lnk")
HEARTBEATS = os.path.join(LOCAL, "firebase-heartbeat")
# The installed folder as the installer sees it, on the prefix's drive C: (`_?=` takes the rest
# of the uninstaller's command line unquoted, and Wine would quote the Z: path of a checkout
# whose folder holds spaces).
INSTALLED_ON_C = "C:\\" + os.path.relpath(INSTALLED, os.path.join(PREFIX, "drive_c")).replace(
    "/", "\\")


def uninstall_entries():
    """The names of the uninstall key's subkeys whose DisplayName is Tarvel."""
    result = wine("reg", "query", UNINSTALL_KEY)
    tail = UNINSTALL_KEY.split("\\", 1)[1].upper() + "\\"
    names = [line.strip().rsplit("\\", 1)[1] for line in result.stdout.replace("\r", "").splitlines()
             if tail in line.upper()]
    return [name for name in names
            if (registry_values(UNINSTALL_KEY + "\\" + name) or {}).get("DisplayName") == "Tarvel"]


def state():
    """What an install may change: the installed files, the entry and the shortcut."""
    return (digest(folder_files(INSTALLED)) if os.path.isdir(INSTALLED) else None,
            registry_values(UNINSTALL_KEY + r"\Tarvel"), os.path.exists(SHORTCUT))


def pe_files(files):
    return sorted(name for name, data in files.items() if data[:2] == b"MZ")


# The packages every case uses: the version of packaging/VERSION, signed; an older version
# that ships two files more; the unsigned packages of this build.
CURRENT = os.path.join(WORK, "current")
OLD = os.path.join(WORK, "old")
UNSIGNED = os.path.join(WORK, "unsigned")
package(CURRENT, "--bundle", BUNDLE)
package(OLD, "--bundle", old_bundle(WORK), "--version", OLD_VERSION)
package(UNSIGNED, "--bundle", BUNDLE, "--unsigned")
CURRENT_SETUP = os.path.join(CURRENT, "Tarvel-%s-setup.exe" % NEW_VERSION)
OLD_SETUP = os.path.join(OLD, "Tarvel-%s-setup.exe" % OLD_VERSION)
CURRENT_FILES = zip_files(os.path.join(CURRENT, "Tarvel-%s-win64.zip" % NEW_VERSION))
OLD_FILES = zip_files(os.path.join(OLD, "Tarvel-%s-win64.zip" % OLD_VERSION))
UNINSTALLER = "Uninstall Tarvel.exe"
FILE_LIST = "Tarvel.files"
# The time scripts/package signed at: the commit's.
SIGNING_TIME = int(os.environ.get("SOURCE_DATE_EPOCH") or run(
    ["git", "-C", HERE, "log", "-1", "--format=%ct"]).stdout.strip())


def test_packages_and_their_sums():
    for folder, version in ((CURRENT, NEW_VERSION), (OLD, OLD_VERSION)):
        names = sorted(os.listdir(folder))
        expected = sorted(["SHA256SUMS", "Tarvel-%s-setup.exe" % version,
                           "Tarvel-%s-win64.zip" % version,
                           # Tested in msi_test.py.
                           "Tarvel-%s-x64.msi" % version, "winget"])
        check(names == expected, "%s holds %s, not %s" % (folder, names, expected))
        result = run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=folder)
        check(result.returncode == 0, "the sums do not hold:\n" + result.stdout)
    check(sorted(CURRENT_FILES) == sorted(folder_files(BUNDLE)),
          "the zip holds %s, the bundle %s" % (sorted(CURRENT_FILES), sorted(folder_files(BUNDLE))))
    setup_size = os.path.getsize(CURRENT_SETUP)
    check(setup_size < 4 * 1024 * 1024, "the installer weighs %d bytes" % setup_size)


def test_silent_install_lays_out_files_shortcut_and_entry():
    check(state() == (None, None, False), "the prefix is not new: %s" % (state(),))
    result = wine(OLD_SETUP, "/S")
    check(result.returncode == 0, "the silent install exited with %d" % result.returncode)
    installed = folder_files(INSTALLED)
    extra = {UNINSTALLER, FILE_LIST}
    check(sorted(set(installed) - extra) == sorted(OLD_FILES),
          "installed %s, the package holds %s" % (sorted(installed), sorted(OLD_FILES)))
    check(extra <= set(installed), "no uninstaller or file list: %s" % sorted(installed))
    for name, data in OLD_FILES.items():
        check(installed[name] == data, "%s differs from the package's" % name)
    listed = installed[FILE_LIST].decode("utf-16").split()
    check(sorted(n for n in listed if not n.endswith("\\")) ==
          sorted(n.replace("/", "\\") for n in OLD_FILES), "the file list is %s" % listed)
    check(os.path.isfile(SHORTCUT), "no Start-menu shortcut at " + SHORTCUT)
    values = registry_values(UNINSTALL_KEY + r"\Tarvel")
    check(values is not None, "no uninstall entry")
    location = "C:" + INSTALLED.split("drive_c", 1)[1].replace("/", "\\")
    uninstaller = location + "\\" + UNINSTALLER
    expected = {
        "DisplayName": "Tarvel",
        "DisplayVersion": OLD_VERSION,
        "Publisher": "Tarvel",
        "DisplayIcon": location + "\\Tarvel.exe,0",
        "InstallLocation": location,
        "UninstallString": '"%s"' % uninstaller,
        "QuietUninstallString": '"%s" /S' % uninstaller,
        "NoModify": "0x1",
        "NoRepair": "0x1",
    }
    for name, value in expected.items():
        check(values.get(name) == value, "%s is %r, not %r" % (name, values.get(name), value))
    size_kb = int(values.get("EstimatedSize", "0"), 16)
    total_kb = sum(len(data) for data in OLD_FILES.values()) // 1024
    check(abs(size_kb - total_kb) <= 8, "EstimatedSize %d KB for %d KB" % (size_kb, total_kb))
    shutil.copy(os.path.join(INSTALLED, UNINSTALLER), os.path.join(WORK, UNINSTALLER))


def test_installed_program_starts_closes_with_zero_and_records_a_heartbeat():
    with RunningTarvel(INSTALLED):
        pass
    beats = [n for n in os.listdir(HEARTBEATS) if n.startswith("heartbeats-")] \
        if os.path.isdir(HEARTBEATS) else []
    check(beats, "no heartbeat file in " + HEARTBEATS)


def test_install_and_uninstall_refuse_while_tarvel_runs():
    before = state()
    with RunningTarvel(INSTALLED):
        result = wine(CURRENT_SETUP, "/S")
        check(result.returncode == 3,
              "an install over a running Tarvel exited with %d, not 3" % result.returncode)
        check(state() == before, "the refused install changed the installation")
        # In place (_?=), so that the uninstaller's own exit code is the one seen.
        result = wine(os.path.join(INSTALLED, UNINSTALLER), "/S",
                      "_?=" + INSTALLED_ON_C)
        check(result.returncode == 3,
              "an uninstall of a running Tarvel exited with %d, not 3" % result.returncode)
        check(state() == before, "the refused uninstall changed the installation")


def test_upgrade_replaces_removes_retired_files_and_keeps_the_users():
    with open(os.path.join(INSTALLED, "notes.txt"), "w") as notes:
        notes.write("mine\n")
    result = wine(CURRENT_SETUP, "/S")
    check(result.returncode == 0, "the upgrade exited with %d" % result.returncode)
    installed = folder_files(INSTALLED)
    for name in RETIRED:
        check(name not in installed, "the retired %s is still there" % name)
    check(installed.get("notes.txt") == b"mine\n", "the user's notes.txt is gone or changed")
    for name, data in CURRENT_FILES.items():
        check(installed.get(name) == data, "%s is not the new version's" % name)
    entries = uninstall_entries()
    check(entries == ["Tarvel"], "uninstall entries: %s" % entries)
    version = registry_values(UNINSTALL_KEY + r"\Tarvel").get("DisplayVersion")
    check(version == NEW_VERSION, "the entry says %s after the upgrade" % version)
    # The same version again repairs: a lost file comes back.
    os.remove(os.path.join(INSTALLED, "flutter_windows.dll"))
    result = wine(CURRENT_SETUP, "/S")
    check(result.returncode == 0, "the repair exited with %d" % result.returncode)
    check(folder_files(INSTALLED).get("flutter_windows.dll") == CURRENT_FILES["flutter_windows.dll"],
          "the repair did not bring flutter_windows.dll back")


def test_an_older_version_stops_before_changing_anything_unless_asked_to():
    """Over the newer version the upgrade left: refused with exit 5 and nothing changed; with
    the switch the older version goes in; the newer one then upgrades it again."""
    before = state()
    check(before[1] and before[1].get("DisplayVersion") == NEW_VERSION,
          "not the newer version installed: %s" % (before[1],))
    result = wine(OLD_SETUP, "/S")
    check(result.returncode == 5,
          "an older version over a newer one exited with %d, not 5" % result.returncode)
    check(state() == before, "the refused downgrade changed the installation")
    result = wine(OLD_SETUP, "/S", DOWNGRADE_SWITCH)
    check(result.returncode == 0, "the downgrade with %s exited with %d" %
          (DOWNGRADE_SWITCH, result.returncode))
    installed = folder_files(INSTALLED)
    for name, data in OLD_FILES.items():
        check(installed.get(name) == data, "%s is not the older version's" % name)
    version = registry_values(UNINSTALL_KEY + r"\Tarvel").get("DisplayVersion")
    check(version == OLD_VERSION, "the entry says %s after the downgrade" % version)
    check(installed.get("notes.txt") == b"mine\n", "the user's notes.txt is gone or changed")
    result = wine(CURRENT_SETUP, "/S")
    check(result.returncode == 0, "the upgrade again exited with %d" % result.returncode)
    check(state() == before, "the upgrade after the downgrade left another installation")


def test_a_file_list_reaching_outside_the_folder_is_refused():
    """The list lies in a folder the user can write: a line that climbs out of it stops the
    uninstall before it removes anything."""
    listing = os.path.join(INSTALLED, FILE_LIST)
    with open(listing, "rb") as source:
        original = source.read()
    victim = os.path.join(os.path.dirname(INSTALLED), "victim.txt")
    with open(victim, "w") as out:
        out.write("keep\n")
    try:
        with open(listing, "ab") as out:
            out.write("..\\victim.txt\r\n".encode("utf-16-le"))
        before = state()
        result = wine(os.path.join(INSTALLED, UNINSTALLER), "/S", "_?=" + INSTALLED_ON_C)
        check(result.returncode == 4,
              "an uninstall by a list reaching outside exited with %d, not 4" % result.returncode)
        check(os.path.exists(victim), "the file outside the folder was removed")
        check(state() == before, "the refused uninstall changed the installation")
    finally:
        with open(listing, "wb") as out:
            out.write(original)
        os.remove(victim)


def test_silent_uninstall_removes_the_program_and_keeps_usage_data():
    beats_before = folder_files(HEARTBEATS)
    check(beats_before, "no usage data to keep")
    os.remove(os.path.join(INSTALLED, "notes.txt"))
    quiet = registry_values(UNINSTALL_KEY + r"\Tarvel")["QuietUninstallString"]
    program = quiet[1:quiet.index('"', 1)]
    result = wine(program, "/S")
    check(result.returncode == 0, "the silent uninstall exited with %d" % result.returncode)
    # The uninstaller runs on from a copy of itself, so that it can remove itself.
    deadline = time.monotonic() + 60
    while os.path.exists(INSTALLED) and time.monotonic() < deadline:
        time.sleep(0.1)
    check(not os.path.exists(INSTALLED), "the folder is still there: %s" %
          (os.listdir(INSTALLED) if os.path.isdir(INSTALLED) else "?"))
    check(registry_values(UNINSTALL_KEY + r"\Tarvel") is None, "the entry is still there")
    check(not os.path.exists(SHORTCUT), "the shortcut is still there")
    check(folder_files(HEARTBEATS) == beats_before, "the usage data changed")


def test_every_signature_verifies_and_a_flipped_byte_fails():
    check(os.path.isfile(CERTIFICATE), "no certificate at " + CERTIFICATE)
    signed = os.path.join(WORK, "signed")
    os.makedirs(signed)
    paths = [CURRENT_SETUP, os.path.join(WORK, UNINSTALLER)]
    for name in pe_files(CURRENT_FILES):
        path = os.path.join(signed, name.replace("/", "_"))
        with open(path, "wb") as out:
            out.write(CURRENT_FILES[name])
        paths.append(path)
    check(len(paths) >= 12, "only %d PE files to verify" % len(paths))
    for path in paths:
        result = run(["osslsigncode", "verify", "-CAfile", CERTIFICATE, "-in", path])
        check(result.returncode == 0, "%s does not verify:\n%s" % (path, result.stdout))
        # Also at the time the signature carries, the commit's: the certificate was valid then.
        result = run(["osslsigncode", "verify", "-CAfile", CERTIFICATE, "-time",
                      str(SIGNING_TIME), "-in", path])
        check(result.returncode == 0, "%s does not verify at its signing time %d:\n%s" %
              (path, SIGNING_TIME, result.stdout))
    # A byte in the middle of the code, flipped.
    flipped = os.path.join(WORK, "flipped.exe")
    data = bytearray(CURRENT_FILES["Tarvel.exe"])
    data[len(data) // 3] ^= 0xFF
    with open(flipped, "wb") as out:
        out.write(data)
    result = run(["osslsigncode", "verify", "-CAfile", CERTIFICATE, "-in", flipped])
    check(result.returncode != 0, "a flipped byte still verifies")
    # Without their signatures the files are the bytes the build made.
    for name in pe_files(CURRENT_FILES):
        source = os.path.join(signed, name.replace("/", "_"))
        stripped = source + ".unsigned"
        result = run(["osslsigncode", "remove-signature", "-in", source, "-out", stripped])
        check(result.returncode == 0, "cannot remove the signature of %s" % name)
        with open(stripped, "rb") as unsigned, open(os.path.join(BUNDLE, name), "rb") as built:
            check(unsigned.read() == built.read(),
                  "%s without its signature differs from the built file" % name)


def test_every_shipped_file_carries_the_version_block():
    """The one version of packaging/VERSION, the product's name and a description of its own
    in every PE file of the bundle, the installer and its uninstaller."""
    major, minor, patch, build = NEW_VERSION.split(".")
    text = "%s.%s.%s+%s" % (major, minor, patch, build)
    descriptions = {}
    for name in pe_files(CURRENT_FILES):
        block = pe_file.version_block(CURRENT_FILES[name])
        check(block is not None, "%s has no version block" % name)
        file_version, product_version, strings = block
        check(file_version == NEW_VERSION and product_version == NEW_VERSION,
              "%s is version %s (product %s), not %s" % (name, file_version, product_version,
                                                         NEW_VERSION))
        for key, value in (("FileVersion", text), ("ProductVersion", text),
                           ("ProductName", "Tarvel"),
                           ("OriginalFilename", os.path.basename(name))):
            check(strings.get(key) == value,
                  "%s: %s is %r, not %r" % (name, key, strings.get(key), value))
        description = strings.get("FileDescription", "")
        check(description.startswith("Tarvel"), "%s describes itself as %r" % (name, description))
        descriptions.setdefault(description, []).append(name)
    shared = {text: names for text, names in descriptions.items() if len(names) > 1}
    check(not shared, "files with one description: %s" % shared)
    with open(CURRENT_SETUP, "rb") as setup, open(os.path.join(WORK, UNINSTALLER), "rb") as un:
        for path, data, version, description in (
                (CURRENT_SETUP, setup.read(), NEW_VERSION, "Installs or upgrades Tarvel"),
                (UNINSTALLER, un.read(), OLD_VERSION, "Uninstalls Tarvel")):
            block = pe_file.version_block(data)
            check(block is not None, "%s has no version block" % path)
            check(block[0] == version, "%s is version %s, not %s" % (path, block[0], version))
            check(block[2].get("FileDescription") == description,
                  "%s describes itself as %r" % (path, block[2].get("FileDescription")))


def test_every_shipped_file_is_hardened():
    high_entropy, dynamic_base, nx_compat = 0x20, 0x40, 0x100
    write, execute = 0x80000000, 0x20000000
    for name in pe_files(CURRENT_FILES):
        table, flags = pe_file.sections(CURRENT_FILES[name])
        for flag, what in ((high_entropy, "high-entropy ASLR"), (dynamic_base, "ASLR"),
                           (nx_compat, "DEP")):
            check(flags & flag, "%s lacks %s (DllCharacteristics %#x)" % (name, what, flags))
        check(any(section == ".reloc" for section, _ in table),
              "%s has no relocations: it cannot move" % name)
        for section, characteristics in table:
            check(not (characteristics & write and characteristics & execute),
                  "%s: section %s is writable and executable" % (name, section))
        symbols = run([NM, os.path.join(BUILD, "debug", os.path.basename(name) + ".debug")])
        check(" __stack_chk_fail" in symbols.stdout, "%s has no stack protector" % name)
        check(" __chk_fail" in symbols.stdout, "%s has no fortified calls" % name)


def test_the_stack_guard_differs_at_each_start_and_stops_a_smashed_stack():
    """The Release build's own guard (cmake/stack_guard_windows.c): random in every process,
    never zero, and a write past a stack buffer ends the process through abort."""
    probe = os.path.join(BUILD, "bin", "tarvel_stack_smash_probe.exe")
    guards = []
    for _ in range(2):
        result = wine(probe)
        check(result.returncode == 0 and result.stdout.startswith("guard "),
              "the probe said %r, exit %d" % (result.stdout, result.returncode))
        guards.append(int(result.stdout.split()[1], 16))
    check(0 not in guards and guards[0] != guards[1], "guards %s" % [hex(g) for g in guards])
    result = wine(probe, "smash")
    check(result.returncode == 3 and "stack smashing detected" in result.stdout,
          "a smashed stack: exit %d, %r" % (result.returncode, result.stdout))
    # The provider-free guard is the one in every shipped file, not libssp's.
    for name in pe_files(CURRENT_FILES):
        symbols = run([NM, os.path.join(BUILD, "debug", os.path.basename(name) + ".debug")])
        check("CryptAcquireContext" not in symbols.stdout,
              "%s sets its guard through the CryptoAPI" % name)


def test_a_planted_system_library_is_not_loaded():
    planted = os.path.join(WORK, "planted")
    shutil.copytree(BUNDLE, planted)
    shutil.copy(PLANTED_LIBRARY, os.path.join(planted, "dwmapi.dll"))
    with RunningTarvel(planted):
        pass
    marker = os.path.join(planted, "planted-library-loaded")
    check(not os.path.exists(marker), "Tarvel.exe loaded the dwmapi.dll planted beside it")


def test_gdb_finds_the_debug_files_of_a_shipped_file():
    shipped = os.path.join(WORK, "Tarvel.exe")
    with open(shipped, "wb") as out:
        out.write(CURRENT_FILES["Tarvel.exe"])
    result = run(["gdb", "-batch", "-iex",
                  "set debug-file-directory " + os.path.join(BUILD, "debug"),
                  "-ex", "info line wWinMain", shipped])
    check('of "runner/main.cpp"' in result.stdout,
          "gdb names no source line of wWinMain:\n" + result.stdout)


def test_a_second_build_elsewhere_gives_the_same_bytes():
    """The same sources, copied to another folder, configured and built again later
    (packaging/second_build.sh; scripts/test starts it early, beside the other tests, and names
    its bundle in TARVEL_SECOND_BUILD)."""
    with tempfile.TemporaryDirectory(prefix="tarvel-second-build-") as other:
        second = os.environ.get("TARVEL_SECOND_BUILD", "")
        if not os.path.isfile(os.path.join(second, "Tarvel.exe")):
            result = run([os.path.join(HERE, "packaging", "second_build.sh"), other],
                         timeout=1800)
            check(result.returncode == 0, "the second build failed:\n" + result.stdout[-3000:])
            second = result.stdout.splitlines()[-1]
        check(os.path.realpath(second) != os.path.realpath(BUNDLE), "no second build")
        check(" " in second and not second.isascii(),
              "the second build's folder holds no space and no letter beyond ASCII: " + second)
        first_files, second_files = digest(folder_files(BUNDLE)), digest(folder_files(second))
        differing = sorted(name for name in set(first_files) | set(second_files)
                           if first_files.get(name) != second_files.get(name))
        check(not differing, "the second build differs in %s" % differing)
        out = os.path.join(other, "unsigned")
        package(out, "--bundle", second, "--unsigned")
        for name in sorted(os.listdir(UNSIGNED)):
            if os.path.isdir(os.path.join(UNSIGNED, name)):
                continue  # winget/: its hashes are those of the packages compared here
            with open(os.path.join(UNSIGNED, name), "rb") as a, \
                    open(os.path.join(out, name), "rb") as b:
                first, again = a.read(), b.read()
            check(first == again, "the unsigned %s of the second build differs" % name)
            print("reproducible: %s sha256 %s" % (name, hashlib.sha256(first).hexdigest()))


CASES = [
    test_packages_and_their_sums,
    test_silent_install_lays_out_files_shortcut_and_entry,
    test_installed_program_starts_closes_with_zero_and_records_a_heartbeat,
    test_install_and_uninstall_refuse_while_tarvel_runs,
    test_upgrade_replaces_removes_retired_files_and_keeps_the_users,
    test_an_older_version_stops_before_changing_anything_unless_asked_to,
    test_a_file_list_reaching_outside_the_folder_is_refused,
    test_silent_uninstall_removes_the_program_and_keeps_usage_data,
    test_every_signature_verifies_and_a_flipped_byte_fails,
    test_every_shipped_file_carries_the_version_block,
    test_every_shipped_file_is_hardened,
    test_the_stack_guard_differs_at_each_start_and_stops_a_smashed_stack,
    test_a_planted_system_library_is_not_loaded,
    test_gdb_finds_the_debug_files_of_a_shipped_file,
    test_a_second_build_elsewhere_gives_the_same_bytes,
]


def main():
    return run_cases("Packages", CASES)


if __name__ == "__main__":
    sys.exit(main())
