#!/usr/bin/env python3
"""End to end, what a managed machine gets: the per-machine MSI of scripts/package installed,
upgraded, refused as a downgrade, repaired and removed by msiexec under Wine, with a Tarvel.exe
running from its folder, beside the per-user installer; its signature and tables; the same bytes
from two builds; and the winget manifest's hashes and schema.

    msi_test.py BUILD_FOLDER REPORT

Run by packaging/wine_package_test.sh, which gives it a Wine prefix of its own
(TARVEL_WINEPREFIX) and a display (TARVEL_DISPLAY). The cases run in order, each on the state
the one before left.
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import time

import make_msi
import winget_schema
from wine_package_test import (BUNDLE, CERTIFICATE, NEW_VERSION, OLD_VERSION, PREFIX, RETIRED,
                               Failure, RunningTarvel, check, digest, folder_files, old_bundle,
                               package, registry_values, run, run_cases, users_folder, wine,
                               windows_path, work_folder, zip_files)

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
USER_UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvel"
NEW_CODE = make_msi.product_code(NEW_VERSION)
OLD_CODE = make_msi.product_code(OLD_VERSION)
UPGRADE_CODE = "{%s}" % str(make_msi.UPGRADE_CODE).upper()
# Windows Installer's exit codes.
ERROR_SUCCESS, ERROR_INSTALL_FAILURE, ERROR_PRODUCT_VERSION = 0, 1603, 1638

WORK = work_folder("msi-test")


def msiexec(*args, log=None):
    """msiexec with a verbose log in WORK: Windows Installer's exit code and the log's text.
    Through cmd, which waits for it and gives the whole code: a Linux exit status keeps only its
    low 8 bits (1603 would show as 67)."""
    log = os.path.join(WORK, (log or "msiexec") + ".log")
    if os.path.exists(log):
        os.remove(log)
    words = ["msiexec"] + list(args) + ["/l*v", windows_path(log)]
    line = " ".join('"%s"' % word if " " in word else word for word in words)
    result = wine("cmd", "/v:on", "/c", 'start /wait "" %s & echo msiexec-exit=!errorlevel!' % line,
                  timeout=300)
    found = re.findall(r"msiexec-exit=(-?\d+)", result.stdout)
    check(found, "no exit code from msiexec %s:\n%s" % (" ".join(args), result.stdout))
    text = ""
    if os.path.exists(log):
        with open(log, "rb") as source:
            data = source.read()
        text = data.decode("utf-16" if data[:2] == b"\xff\xfe" else "utf-8", "replace")
    return int(found[-1]), text


INSTALLED = os.path.join(PREFIX, "drive_c", "Program Files", "Tarvel")
LOCAL = os.path.join(users_folder(), "AppData", "Local")
HEARTBEATS = os.path.join(LOCAL, "firebase-heartbeat")
USER_INSTALLED = os.path.join(LOCAL, "Programs", "Tarvel")


def machine_entries():
    """{key name: DisplayVersion} of the machine's uninstall entries named Tarvel."""
    result = wine("reg", "query", UNINSTALL_KEY)
    entries = {}
    for line in result.stdout.replace("\r", "").splitlines():
        if "\\UNINSTALL\\" not in line.upper():
            continue
        name = line.strip().rsplit("\\", 1)[1]
        values = registry_values(UNINSTALL_KEY + "\\" + name) or {}
        if values.get("DisplayName") == "Tarvel":
            entries[name] = values.get("DisplayVersion")
    return entries


def packed_code(code):
    """A GUID as Windows Installer writes it into its registry keys: the first three groups
    reversed, each byte of the last two with its halves swapped."""
    groups = code.strip("{}").split("-")
    rest = groups[3] + groups[4]
    return (groups[0][::-1] + groups[1][::-1] + groups[2][::-1] +
            "".join(rest[i + 1] + rest[i] for i in range(0, len(rest), 2)))


def shortcut_folder(log):
    """Where msiexec put ProgramMenuFolder, from its log, as a Linux path."""
    found = re.findall(r"Property\(S\): ProgramMenuFolder = (.+)", log)
    check(found, "the log names no ProgramMenuFolder")
    path = found[-1].strip().rstrip("\\")
    check(path[:3].upper() == "C:\\", "ProgramMenuFolder is %s" % path)
    return os.path.join(PREFIX, "drive_c", *path[3:].split("\\"))


def state():
    """What an install may change: the installed files, the entries and the shortcut."""
    return (digest(folder_files(INSTALLED)) if os.path.isdir(INSTALLED) else None,
            machine_entries(), os.path.exists(SHORTCUT[0]) if SHORTCUT else None)


# Where the first install put the shortcut (set by the install case).
SHORTCUT = []


# The packages: this version, signed; an older one that ships two files more.
CURRENT = os.path.join(WORK, "current")
OLD = os.path.join(WORK, "old")
package(CURRENT, "--bundle", BUNDLE)
package(OLD, "--bundle", old_bundle(WORK), "--version", OLD_VERSION)
CURRENT_MSI = os.path.join(CURRENT, "Tarvel-%s-x64.msi" % NEW_VERSION)
OLD_MSI = os.path.join(OLD, "Tarvel-%s-x64.msi" % OLD_VERSION)
CURRENT_FILES = zip_files(os.path.join(CURRENT, "Tarvel-%s-win64.zip" % NEW_VERSION))
OLD_FILES = zip_files(os.path.join(OLD, "Tarvel-%s-win64.zip" % OLD_VERSION))


def msi_table(path, table):
    """The rows of one table as dicts, read with msiinfo export."""
    result = run(["msiinfo", "export", path, table])
    check(result.returncode == 0, "msiinfo export %s failed:\n%s" % (table, result.stdout))
    lines = result.stdout.split("\n")
    columns = lines[0].rstrip("\r").split("\t")
    return [dict(zip(columns, line.rstrip("\r").split("\t"))) for line in lines[3:] if line]


def test_the_package_and_its_sum():
    check(os.path.isfile(CURRENT_MSI), "no %s" % CURRENT_MSI)
    result = run(["sha256sum", "--check", "--strict", "SHA256SUMS"], cwd=CURRENT)
    check(result.returncode == 0 and os.path.basename(CURRENT_MSI) in result.stdout,
          "the sums do not hold the MSI:\n" + result.stdout)
    size = os.path.getsize(CURRENT_MSI)
    check(size < 5 * 1024 * 1024, "the MSI weighs %d bytes" % size)


def test_the_tables_hold_what_the_readme_says():
    properties = {row["Property"]: row["Value"] for row in msi_table(CURRENT_MSI, "Property")}
    expected = {"ALLUSERS": "1", "ProductName": "Tarvel", "Manufacturer": "Tarvel",
                "ProductVersion": NEW_VERSION, "ProductCode": NEW_CODE,
                "UpgradeCode": UPGRADE_CODE, "ARPPRODUCTICON": "tarvel.ico", "ARPNOMODIFY": "1"}
    for name, value in expected.items():
        check(properties.get(name) == value,
              "Property %s is %r, not %r" % (name, properties.get(name), value))
    old_properties = {row["Property"]: row["Value"] for row in msi_table(OLD_MSI, "Property")}
    check(old_properties["ProductCode"] == OLD_CODE != NEW_CODE and
          old_properties["UpgradeCode"] == UPGRADE_CODE,
          "the old package's codes: %s" % old_properties)
    directories = {row["Directory"]: row for row in msi_table(CURRENT_MSI, "Directory")}
    check(directories["INSTALLDIR"]["Directory_Parent"] == "ProgramFiles64Folder" and
          directories["INSTALLDIR"]["DefaultDir"] == "Tarvel", "INSTALLDIR is %s" %
          directories.get("INSTALLDIR"))
    files = msi_table(CURRENT_MSI, "File")
    check(len(files) == len(CURRENT_FILES), "%d files in the File table for %d in the bundle" %
          (len(files), len(CURRENT_FILES)))
    components = msi_table(CURRENT_MSI, "Component")
    check(all(int(row["Attributes"]) & 256 for row in components), "a 32-bit component")
    upgrades = {row["ActionProperty"]: row for row in msi_table(CURRENT_MSI, "Upgrade")}
    remove, detect = upgrades["WIX_UPGRADE_DETECTED"], upgrades["WIX_DOWNGRADE_DETECTED"]
    # Older versions removed, up to and including this one's first three fields; newer ones
    # only detected.
    check(remove["VersionMin"] == "" and remove["VersionMax"] == NEW_VERSION and
          int(remove["Attributes"]) == 0x201, "the upgrade row is %s" % remove)
    check(detect["VersionMin"] == NEW_VERSION and detect["VersionMax"] == "" and
          int(detect["Attributes"]) == 0x2, "the downgrade row is %s" % detect)
    conditions = msi_table(CURRENT_MSI, "LaunchCondition")
    check([row["Condition"] for row in conditions] == ["NOT WIX_DOWNGRADE_DETECTED"] and
          conditions[0]["Description"] == make_msi.DOWNGRADE_MESSAGE,
          "launch conditions: %s" % conditions)
    shortcuts = msi_table(CURRENT_MSI, "Shortcut")
    check(len(shortcuts) == 1 and shortcuts[0]["Directory_"] == "ProgramMenuFolder" and
          shortcuts[0]["Name"] == "Tarvel" and shortcuts[0]["Target"] == "[#TarvelExe]",
          "shortcuts: %s" % shortcuts)
    summary = run(["msiinfo", "suminfo", CURRENT_MSI]).stdout
    check("Template: x64;1033" in summary, "not an x64 package:\n" + summary)


def test_the_signature_verifies_and_a_flipped_byte_fails():
    check(os.path.isfile(CERTIFICATE), "no certificate at " + CERTIFICATE)
    for path in (CURRENT_MSI, OLD_MSI):
        result = run(["osslsigncode", "verify", "-CAfile", CERTIFICATE, "-in", path])
        check(result.returncode == 0, "%s does not verify:\n%s" % (path, result.stdout))
    # The guard inside, a DLL that runs in msiexec, signed too.
    guard = os.path.join(WORK, "guard.dll")
    with open(guard, "wb") as out:
        out.write(subprocess.run(["msiinfo", "extract", CURRENT_MSI, "Binary.TarvelGuard"],
                                 check=True, stdout=subprocess.PIPE).stdout)
    result = run(["osslsigncode", "verify", "-CAfile", CERTIFICATE, "-in", guard])
    check(result.returncode == 0, "the guard does not verify:\n" + result.stdout)
    with open(CURRENT_MSI, "rb") as source:
        data = bytearray(source.read())
    # A byte in the middle: in the cabinet, among the program's compressed files.
    data[len(data) // 2] ^= 0xFF
    flipped = os.path.join(WORK, "flipped.msi")
    with open(flipped, "wb") as out:
        out.write(data)
    result = run(["osslsigncode", "verify", "-CAfile", CERTIFICATE, "-in", flipped])
    check(result.returncode != 0, "a flipped byte still verifies")


def test_two_builds_at_other_times_in_other_folders_give_the_same_bytes():
    """Unsigned, from the same files: wixl's own package code and times must not show."""
    hashes = []
    for index in range(2):
        out = os.path.join(WORK, "same-%d" % index, "packages here")
        package(out, "--bundle", BUNDLE, "--unsigned")
        with open(os.path.join(out, "Tarvel-%s-x64.msi" % NEW_VERSION), "rb") as source:
            hashes.append(hashlib.sha256(source.read()).hexdigest())
        time.sleep(1.5)
    check(hashes[0] == hashes[1], "two builds gave %s" % hashes)
    print("reproducible: Tarvel-%s-x64.msi (unsigned) sha256 %s" % (NEW_VERSION, hashes[0]))


def test_silent_install_lays_out_files_shortcut_and_entry():
    check(state()[:2] == (None, {}), "the prefix is not new: %s" % (state(),))
    code, log = msiexec("/i", windows_path(OLD_MSI), "/qn", log="install")
    check(code == ERROR_SUCCESS, "the silent install exited with %d" % code)
    check("Property(S): ALLUSERS = 1" in log, "not installed for all users")
    installed = folder_files(INSTALLED)
    check(sorted(installed) == sorted(OLD_FILES),
          "installed %s, the package holds %s" % (sorted(installed), sorted(OLD_FILES)))
    for name, data in OLD_FILES.items():
        check(installed[name] == data, "%s differs from the package's" % name)
    SHORTCUT.append(os.path.join(shortcut_folder(log), "Tarvel.lnk"))
    check(os.path.isfile(SHORTCUT[0]), "no Start-menu shortcut at " + SHORTCUT[0])
    with open(SHORTCUT[0], "rb") as source:
        link = source.read()
    check("Program Files\\Tarvel\\Tarvel.exe".encode("utf-16-le") in link or
          b"Program Files\\Tarvel\\Tarvel.exe" in link, "the shortcut does not name Tarvel.exe")
    check(machine_entries() == {OLD_CODE: OLD_VERSION}, "entries: %s" % machine_entries())
    values = registry_values(UNINSTALL_KEY + "\\" + OLD_CODE)
    for name, value in (("Publisher", "Tarvel"), ("DisplayVersion", OLD_VERSION),
                        ("UninstallString", "MsiExec.exe /X" + OLD_CODE), ("NoModify", "0x1")):
        check(values.get(name) == value, "%s is %r, not %r" % (name, values.get(name), value))
    # The entry's icon: Windows Installer keeps ARPPRODUCTICON with the product's registration.
    packed = packed_code(OLD_CODE)
    product = registry_values(r"HKLM\Software\Classes\Installer\Products" + "\\" + packed)
    check(product is not None and product.get("ProductIcon", "").lower().endswith("tarvel.ico"),
          "no product icon registered: %s" % product)
    icon = product["ProductIcon"]
    icon_path = os.path.join(PREFIX, "drive_c", *icon[3:].split("\\"))
    check(os.path.isfile(icon_path), "the icon %s is not there" % icon)


def test_installed_program_starts_and_records_a_heartbeat():
    with RunningTarvel(INSTALLED):
        pass
    beats = [n for n in os.listdir(HEARTBEATS) if n.startswith("heartbeats-")] \
        if os.path.isdir(HEARTBEATS) else []
    check(beats, "no heartbeat file in " + HEARTBEATS)


def test_upgrade_and_uninstall_refuse_while_tarvel_runs():
    """Left to itself Windows Installer replaces or removes a running program's files at the
    next restart, and Wine's leaves them behind an uninstall that reports success: the
    package's guard stops both before anything changes."""
    before = state()
    with RunningTarvel(INSTALLED):
        for args, what in (((("/i", windows_path(CURRENT_MSI)), "upgrade")),
                           ((("/x", OLD_CODE)), "uninstall")):
            code, log = msiexec(*args, "/qn", log=what + "-running")
            check(code == ERROR_INSTALL_FAILURE,
                  "an %s while Tarvel runs exited with %d, not 1603" % (what, code))
            check(state() == before, "the refused %s changed the installation" % what)
            check(re.search(r"Action start .*: RefuseWhileTarvelRuns\.", log) and
                  not re.search(r"Action start .*: InstallValidate\.", log),
                  "the log does not show the guard stopping it")
    code, _ = msiexec("/i", windows_path(CURRENT_MSI), "/qn", "/norestart", log="upgrade-closed")
    check(code == ERROR_SUCCESS, "once Tarvel closed, the upgrade exited with %d" % code)
    code, _ = msiexec("/x", NEW_CODE, "/qn", log="uninstall-closed")
    check(code == ERROR_SUCCESS, "once Tarvel closed, the uninstall exited with %d" % code)
    code, _ = msiexec("/i", windows_path(OLD_MSI), "/qn", log="install-again")
    check(code == ERROR_SUCCESS and state() == before, "the old version is not back whole")


def test_major_upgrade_replaces_and_removes_retired_files():
    code, log = msiexec("/i", windows_path(CURRENT_MSI), "/qn", log="upgrade")
    check(code == ERROR_SUCCESS, "the upgrade exited with %d" % code)
    check(machine_entries() == {NEW_CODE: NEW_VERSION}, "entries: %s" % machine_entries())
    installed = folder_files(INSTALLED)
    for name in RETIRED:
        check(name not in installed, "the retired %s is still there" % name)
    check(digest(installed) == digest(CURRENT_FILES), "the installed files are not the new ones")
    check(os.path.isfile(SHORTCUT[0]), "the shortcut is gone after the upgrade")


def test_a_package_of_another_fourth_field_replaces_it_either_way():
    """Windows Installer compares three fields of a version: one that differs in the fourth
    alone must replace the installed one, never land beside it as a second product."""
    parts = NEW_VERSION.split(".")
    other = ".".join(parts[:3] + [str(int(parts[3]) + 1)])
    folder = os.path.join(WORK, "fourth")
    package(folder, "--bundle", BUNDLE, "--version", other, "--unsigned")
    other_code = make_msi.product_code(other)
    other_files = zip_files(os.path.join(folder, "Tarvel-%s-win64.zip" % other))
    for path, code, version, files in (
            (os.path.join(folder, "Tarvel-%s-x64.msi" % other), other_code, other, other_files),
            (CURRENT_MSI, NEW_CODE, NEW_VERSION, CURRENT_FILES)):
        result, _ = msiexec("/i", windows_path(path), "/qn", log="fourth-" + version)
        check(result == ERROR_SUCCESS, "installing %s exited with %d" % (version, result))
        check(machine_entries() == {code: version}, "after %s the entries are %s" %
              (version, machine_entries()))
        check(digest(folder_files(INSTALLED)) == digest(files),
              "after %s the installed files are not the package's" % version)


def test_an_older_package_is_refused_and_changes_nothing():
    before = state()
    code, log = msiexec("/i", windows_path(OLD_MSI), "/qn", log="downgrade")
    check(code == ERROR_INSTALL_FAILURE, "the downgrade exited with %d, not 1603" % code)
    # Windows writes the condition's message into the log; Wine's log shows the failed action.
    check(make_msi.DOWNGRADE_MESSAGE in log or
          re.search(r"LaunchConditions\. Return value [03]\.", log),
          "the log does not show the launch condition stopping it")
    check(state() == before, "the refused downgrade changed the installation")


def test_the_same_version_from_other_files_changes_nothing():
    """Another package of the installed ProductCode (another package code, as a rebuild of the
    same version from other files has)."""
    other_bundle = os.path.join(WORK, "other-bundle")
    shutil.copytree(BUNDLE, other_bundle)
    with open(os.path.join(other_bundle, "data", "flutter_assets", "extra.json"), "w") as extra:
        extra.write("{}\n")
    folder = os.path.join(WORK, "other-files")
    package(folder, "--bundle", other_bundle, "--unsigned")
    other = os.path.join(folder, "Tarvel-%s-x64.msi" % NEW_VERSION)
    summaries = [run(["msiinfo", "suminfo", path]).stdout for path in (other, CURRENT_MSI)]
    codes = [re.search(r"Revision number \(UUID\): (\S+)", text).group(1) for text in summaries]
    check(codes[0] != codes[1], "two packages of other files have one package code %s" % codes[0])
    before = state()
    code, _ = msiexec("/i", windows_path(other), "/qn", log="other-files")
    print("the same version from other files: exit %d" % code)
    # Windows refuses it with 1638; Wine's ends with 0 and leaves the installed files as they
    # are (it installs no file the other package adds). Never a mix of the two.
    check(code in (ERROR_PRODUCT_VERSION, ERROR_SUCCESS),
          "the same version from other files exited with %d" % code)
    check(state() == before, "the other package changed the installation")


def test_repair_brings_a_deleted_file_back():
    """What msiexec /fa {ProductCode} asks for, as properties: Wine's msiexec /fa ends with 1
    for a product installed per machine."""
    os.remove(os.path.join(INSTALLED, "flutter_windows.dll"))
    code, _ = msiexec("/i", windows_path(CURRENT_MSI), "REINSTALL=ALL", "REINSTALLMODE=amus",
                      "/qn", log="repair")
    check(code == ERROR_SUCCESS, "the repair exited with %d" % code)
    check(folder_files(INSTALLED).get("flutter_windows.dll") ==
          CURRENT_FILES["flutter_windows.dll"], "the repair did not bring flutter_windows.dll back")


def test_the_per_user_installer_beside_it_keeps_to_its_own():
    """Each keeps its own folder and entry: removing the per-user install leaves the
    machine's whole."""
    before = state()
    setup = os.path.join(CURRENT, "Tarvel-%s-setup.exe" % NEW_VERSION)
    result = wine(setup, "/S", timeout=300)
    check(result.returncode == 0, "the per-user install exited with %d" % result.returncode)
    check(os.path.isfile(os.path.join(USER_INSTALLED, "Tarvel.exe")), "no per-user install")
    check(registry_values(USER_UNINSTALL_KEY) is not None, "no per-user entry")
    check(state()[:2] == before[:2], "the per-user install changed the machine's")
    result = wine(os.path.join(USER_INSTALLED, "Uninstall Tarvel.exe"), "/S",
                  "_?=" + windows_path(USER_INSTALLED), timeout=300)
    check(result.returncode == 0, "the per-user uninstall exited with %d" % result.returncode)
    check(registry_values(USER_UNINSTALL_KEY) is None, "the per-user entry stayed")
    check(state()[:2] == before[:2], "the per-user uninstall changed the machine's")
    shutil.rmtree(USER_INSTALLED, ignore_errors=True)


def test_silent_uninstall_removes_the_program_and_keeps_usage_data():
    beats_before = folder_files(HEARTBEATS)
    check(beats_before, "no usage data to keep")
    code, _ = msiexec("/x", NEW_CODE, "/qn", log="uninstall")
    check(code == ERROR_SUCCESS, "the silent uninstall exited with %d" % code)
    check(not os.path.exists(INSTALLED), "the folder is still there: %s" %
          (os.listdir(INSTALLED) if os.path.isdir(INSTALLED) else "?"))
    check(machine_entries() == {}, "entries: %s" % machine_entries())
    check(not os.path.exists(SHORTCUT[0]), "the shortcut is still there")
    check(folder_files(HEARTBEATS) == beats_before, "the usage data changed")


def test_the_winget_manifest_names_the_packages_and_keeps_the_schema():
    folder = os.path.join(CURRENT, "winget")
    manifests = winget_schema.check_folder(folder)
    installers = manifests["installer"]["Installers"]
    by_type = {installer["InstallerType"]: installer for installer in installers}
    check(sorted(by_type) == ["msi", "nullsoft"], "installers: %s" % sorted(by_type))
    for kind, name, scope in (("nullsoft", "Tarvel-%s-setup.exe", "user"),
                              ("msi", "Tarvel-%s-x64.msi", "machine")):
        installer = by_type[kind]
        path = os.path.join(CURRENT, name % NEW_VERSION)
        with open(path, "rb") as source:
            actual = hashlib.sha256(source.read()).hexdigest()
        check(installer["InstallerSha256"].lower() == actual,
              "%s: the manifest says %s, the file is %s" % (kind, installer["InstallerSha256"],
                                                            actual))
        check(installer["Scope"] == scope, "%s has scope %s" % (kind, installer["Scope"]))
        check(installer["InstallerUrl"].endswith("/" + os.path.basename(path)),
              "%s's URL is %s" % (kind, installer["InstallerUrl"]))
    check(by_type["msi"]["ProductCode"] == NEW_CODE, "the manifest's ProductCode")
    codes = {entry["InstallerReturnCode"]: entry["ReturnResponse"]
             for entry in by_type["nullsoft"]["ExpectedReturnCodes"]}
    check(codes.get(3) == "packageInUse" and codes.get(5) == "downgrade",
          "the per-user installer's codes: %s" % codes)
    # A broken manifest is caught: a field the schema does not know, a bad hash.
    broken = os.path.join(WORK, "winget-broken")
    for edit in ((r"Scope: 'user'", "Scope: 'everyone'"), (r"ManifestType: 'installer'",
                                                          "ManifestType: 'installer'\nColour: 'blue'"),
                 (by_type["msi"]["InstallerSha256"], "XYZ")):
        shutil.rmtree(broken, ignore_errors=True)
        shutil.copytree(folder, broken)
        target = os.path.join(broken, "Tarvel.Tarvel.installer.yaml")
        with open(target) as source:
            text = source.read()
        with open(target, "w") as out:
            out.write(text.replace(edit[0], edit[1], 1))
        try:
            winget_schema.check_folder(broken)
        except winget_schema.SchemaError:
            continue
        raise Failure("the schema check passed a manifest with %r" % edit[1])


CASES = [
    test_the_package_and_its_sum,
    test_the_tables_hold_what_the_readme_says,
    test_the_signature_verifies_and_a_flipped_byte_fails,
    test_two_builds_at_other_times_in_other_folders_give_the_same_bytes,
    test_silent_install_lays_out_files_shortcut_and_entry,
    test_installed_program_starts_and_records_a_heartbeat,
    test_upgrade_and_uninstall_refuse_while_tarvel_runs,
    test_major_upgrade_replaces_and_removes_retired_files,
    test_a_package_of_another_fourth_field_replaces_it_either_way,
    test_an_older_package_is_refused_and_changes_nothing,
    test_the_same_version_from_other_files_changes_nothing,
    test_repair_brings_a_deleted_file_back,
    test_the_per_user_installer_beside_it_keeps_to_its_own,
    test_silent_uninstall_removes_the_program_and_keeps_usage_data,
    test_the_winget_manifest_names_the_packages_and_keeps_the_schema,
]


def main():
    return run_cases("Msi", CASES)


if __name__ == "__main__":
    sys.exit(main())
