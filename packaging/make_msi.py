#!/usr/bin/env python3
"""Builds the per-machine Windows Installer package of one staged bundle with wixl:

    make_msi.py STAGE VERSION ICON GUARD OUTPUT

It installs for all users (ALLUSERS=1) into [ProgramFiles64Folder]Tarvel, with a Start-menu
shortcut in the all-users Programs folder and the package's own entry in "Apps and features"
(icon, version, publisher; no Modify button). Every version has its own ProductCode, derived from
the version; the UpgradeCode never changes: a newer package removes an older one (a major
upgrade), an older one over a newer one is refused. GUARD, the custom action library
(msi_guard_windows.cpp), stops every run while a Tarvel.exe runs from the folder.

The same files and version give the same bytes: every GUID is name-based and the cabinet's file
times are the files' (scripts/package sets them to SOURCE_DATE_EPOCH). wixl takes the summary's
package code from a random number and its creation and save times from the clock: msi_summary.py
sets them afterwards, the package code to a name-based UUID of the version and every file's path
and bytes, the times to SOURCE_DATE_EPOCH.

Prints the ProductCode, for the winget manifest and the README's detection rule.
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import uuid
import xml.sax.saxutils

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import msi_summary  # noqa: E402

PRODUCT = "Tarvel"
PUBLISHER = "Tarvel"
# The one UpgradeCode of every Tarvel MSI, for ever: the major upgrade finds older versions by
# it. Never change it.
UPGRADE_CODE = uuid.UUID("88f72f77-426f-4aed-ae16-a18f1f02f14c")
DOWNGRADE_MESSAGE = ("A newer version of Tarvel is already installed on this computer. "
                     "Uninstall it first to install this older one.")


# Upgrade table attributes (msidbUpgradeAttributes...).
MIGRATE_FEATURES = 0x1
VERSION_MAX_INCLUSIVE = 0x200
# A custom action in a DLL of the Binary table, run at once (msidbCustomActionTypeDll).
CUSTOM_ACTION_DLL = 1
# Right after CostFinalize (1000), before InstallValidate and before the major upgrade removes
# the older version.
GUARD_SEQUENCE = 1001


def guid(kind, name):
    """A GUID of its own for each (kind, name), the same in every build: name-based (RFC 4122
    version 5) under the UpgradeCode."""
    return "{%s}" % str(uuid.uuid5(UPGRADE_CODE, kind + ":" + name)).upper()


def product_code(version):
    return guid("ProductCode", version)


def identifier(kind, relative):
    return "%s_%s" % (kind, hashlib.sha256(relative.encode("utf-8")).hexdigest()[:24])


def check_version(version):
    """Windows Installer's versions: the first two fields at most 255, the others at most
    65535 (and it compares the first three only)."""
    parts = [int(part) for part in version.split(".")]
    if len(parts) != 4 or parts[0] > 255 or parts[1] > 255 or max(parts[2:]) > 65535:
        sys.exit("make_msi: %s is no Windows Installer version (at most 255.255.65535.65535)" %
                 version)


def walk(stage):
    """(folders, files) of STAGE, sorted, as relative paths with forward slashes."""
    folders, files = [], []
    for root, dirs, names in os.walk(stage):
        dirs.sort()
        relative = os.path.relpath(root, stage).replace(os.sep, "/")
        if relative != ".":
            folders.append(relative)
        for name in sorted(names):
            path = os.path.join(root, name)
            if os.path.islink(path) or not os.path.isfile(path):
                sys.exit("make_msi: not a plain file: %s" % path)
            files.append(name if relative == "." else relative + "/" + name)
    return folders, files


def package_code(version, stage, files):
    """Different for every package that differs: from the version and every file's path and
    bytes."""
    content = hashlib.sha256(version.encode("utf-8"))
    for relative in files:
        content.update(b"\0" + relative.encode("utf-8") + b"\0")
        with open(os.path.join(stage, relative), "rb") as source:
            content.update(hashlib.sha256(source.read()).digest())
    return guid("PackageCode", content.hexdigest())


def source_xml(stage, version, icon, guard, base):
    """The package's WiX source; wixl reads the files it names relative to BASE, the source's
    folder."""
    folders, files = walk(stage)
    quote = xml.sax.saxutils.quoteattr
    components = []

    def folder_xml(folder, indent):
        lines = []
        for relative in files:
            if os.path.dirname(relative) != folder:
                continue
            component = identifier("c", relative)
            components.append(component)
            file_id = "TarvelExe" if relative == "Tarvel.exe" else identifier("f", relative)
            lines.append('%s<Component Id="%s" Guid="%s" Win64="yes">' %
                         (indent, component, guid("Component", relative)))
            lines.append('%s  <File Id="%s" Name=%s Source=%s KeyPath="yes">' %
                         (indent, file_id, quote(os.path.basename(relative)),
                          quote(os.path.relpath(os.path.join(stage, relative), base))))
            if relative == "Tarvel.exe":
                lines.append('%s    <Shortcut Id="StartMenuShortcut" Directory="ProgramMenuFolder" '
                             'Name="%s" Description="%s" WorkingDirectory="INSTALLDIR" '
                             'Advertise="no" />' % (indent, PRODUCT, PRODUCT))
            lines.append("%s  </File>" % indent)
            lines.append("%s</Component>" % indent)
        for child in folders:
            if os.path.dirname(child) != folder:
                continue
            lines.append('%s<Directory Id="%s" Name=%s>' %
                         (indent, identifier("d", child), quote(os.path.basename(child))))
            lines.extend(folder_xml(child, indent + "  "))
            lines.append("%s</Directory>" % indent)
        return lines

    tree = folder_xml("", " " * 10)
    refs = ['      <ComponentRef Id="%s" />' % component for component in components]
    return "\n".join([
        '<?xml version="1.0" encoding="utf-8"?>',
        '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">',
        '  <Product Id="%s" Name="%s" Language="1033" Codepage="1252" Version="%s"' %
        (product_code(version), PRODUCT, version),
        '           Manufacturer="%s" UpgradeCode="{%s}">' % (PUBLISHER, str(UPGRADE_CODE).upper()),
        '    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"',
        '             Languages="1033" SummaryCodepage="1252"',
        '             Description="%s %s" Manufacturer="%s" Comments="%s for all users" />' %
        (PRODUCT, version, PUBLISHER, PRODUCT),
        '    <MajorUpgrade DowngradeErrorMessage=%s />' %
        quote(DOWNGRADE_MESSAGE),
        '    <Media Id="1" Cabinet="tarvel.cab" EmbedCab="yes" />',
        '    <Icon Id="tarvel.ico" SourceFile=%s />' % quote(os.path.relpath(icon, base)),
        '    <Property Id="ARPPRODUCTICON" Value="tarvel.ico" />',
        '    <Property Id="ARPNOMODIFY" Value="1" />',
        '    <Binary Id="TarvelGuard" SourceFile=%s />' % quote(os.path.relpath(guard, base)),
        '    <CustomAction Id="RefuseWhileTarvelRuns" BinaryKey="TarvelGuard"',
        '                  DllEntry="RefuseWhileTarvelRuns" Execute="immediate" Return="check" />',
        '    <InstallExecuteSequence>',
        '      <Custom Action="RefuseWhileTarvelRuns" After="CostFinalize" />',
        '    </InstallExecuteSequence>',
        '    <Directory Id="TARGETDIR" Name="SourceDir">',
        '      <Directory Id="ProgramFiles64Folder">',
        '        <Directory Id="INSTALLDIR" Name="%s">' % PRODUCT,
    ] + tree + [
        '        </Directory>',
        '      </Directory>',
        '      <Directory Id="ProgramMenuFolder" />',
        '    </Directory>',
        '    <Feature Id="Tarvel" Title="%s" Level="1" Absent="disallow">' % PRODUCT,
    ] + refs + [
        '    </Feature>',
        '  </Product>',
        '</Wix>',
        '',
    ])


def main():
    stage, version, icon, guard, output = sys.argv[1:6]
    if not re.fullmatch(r"\d+\.\d+\.\d+\.\d+", version):
        sys.exit("make_msi: the version must be four numbers, not %r" % version)
    check_version(version)
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    with tempfile.TemporaryDirectory(prefix="tarvel-msi-") as work:
        wxs = os.path.join(work, "tarvel.wxs")
        with open(wxs, "w", encoding="utf-8") as out:
            out.write(source_xml(os.path.abspath(stage), version, os.path.abspath(icon),
                               os.path.abspath(guard), work))
        built = os.path.join(work, "tarvel.msi")
        result = subprocess.run(["wixl", "--arch", "x64", "--output", built, wxs],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            sys.exit("make_msi: wixl failed:\n" + result.stdout)
        # What wixl cannot say: the guard runs first thing after the folders are known (wixl
        # puts it last), as a plain immediate DLL action; a non-advertised shortcut names the
        # program itself; and
        # Windows Installer compares the first three fields of a version only, so an older
        # package of the same three (another fourth) is removed too, never left beside.
        result = subprocess.run(
            ["msibuild", built,
             "-q", "UPDATE `InstallExecuteSequence` SET `Sequence` = %d "
             "WHERE `Action` = 'RefuseWhileTarvelRuns'" % GUARD_SEQUENCE,
             "-q", "UPDATE `CustomAction` SET `Type` = %d WHERE `Action` = "
             "'RefuseWhileTarvelRuns'" % CUSTOM_ACTION_DLL,
             "-q", "UPDATE `Shortcut` SET `Target` = '[#TarvelExe]' "
             "WHERE `Shortcut` = 'StartMenuShortcut'",
             # Attributes is a part of the key: the row goes and comes back.
             "-q", "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'",
             "-q", "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, "
             "`ActionProperty`) VALUES ('{%s}', '%s', %d, 'WIX_UPGRADE_DETECTED')" %
             (str(UPGRADE_CODE).upper(), version, MIGRATE_FEATURES | VERSION_MAX_INCLUSIVE)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            sys.exit("make_msi: msibuild failed:\n" + result.stdout)
        msi_summary.set_summary(built, package_code(version, stage, walk(stage)[1]), epoch)
        os.replace(built, output)
    print(product_code(version))


if __name__ == "__main__":
    main()
