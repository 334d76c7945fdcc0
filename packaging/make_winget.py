#!/usr/bin/env python3
"""Writes the winget manifest of one version (the multi-file form, manifest version 1.10.0):

    make_winget.py FOLDER VERSION RELEASE_URL SETUP MSI

FOLDER gets Tarvel.Tarvel.yaml (version), Tarvel.Tarvel.locale.en-US.yaml (defaultLocale) and
Tarvel.Tarvel.installer.yaml (installer), which list both packages: the per-user installer
(nullsoft, Scope user) and the MSI (msi, Scope machine), each at RELEASE_URL/<its file name>
with its SHA-256, and the MSI's ProductCode and UpgradeCode (make_msi.py). The same inputs give
the same bytes.
"""
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_msi  # noqa: E402

IDENTIFIER = "Tarvel.Tarvel"
MANIFEST_VERSION = "1.10.0"
LOCALE = "en-US"
SCHEMA = "https://aka.ms/winget-manifest.%s.%s.schema.json"
# The per-user installer's exit codes (packaging/tarvel.nsi) as winget understands them.
SETUP_RETURN_CODES = [
    (1, "cancelledByUser"),
    (2, "contactSupport"),  # a file could not be written or removed
    (3, "packageInUse"),  # Tarvel is running from the folder; nothing was changed
    (4, "contactSupport"),  # the folder's file list names a path outside it
    (5, "downgrade"),  # a newer version is installed; nothing was changed
]
# Windows Installer's, beside the ones winget knows for every MSI.
MSI_RETURN_CODES = [
    (1618, "installInProgress"),
    (1638, "alreadyInstalled"),
    (3010, "rebootRequiredToFinish"),
]


def scalar(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    return "'%s'" % value.replace("'", "''")


def dump(value, indent=""):
    """YAML of nested dicts (in their order), lists and scalars; every string quoted."""
    lines = []
    if isinstance(value, dict):
        for key, item in value.items():
            if isinstance(item, (dict, list)):
                lines.append("%s%s:" % (indent, key))
                lines.extend(dump(item, indent + "  "))
            else:
                lines.append("%s%s: %s" % (indent, key, scalar(item)))
    else:
        for item in value:
            if isinstance(item, dict):
                inner = dump(item, indent + "  ")
                lines.append(indent + "- " + inner[0][len(indent) + 2:])
                lines.extend(inner[1:])
            else:
                lines.append("%s- %s" % (indent, scalar(item)))
    return lines


def write(folder, name, kind, fields):
    text = "# yaml-language-server: $schema=%s\n" % (SCHEMA % (kind, MANIFEST_VERSION))
    text += "\n".join(dump(fields)) + "\n"
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def sha256(path):
    with open(path, "rb") as source:
        return hashlib.sha256(source.read()).hexdigest().upper()


def main():
    folder, version, release_url, setup, msi = sys.argv[1:6]
    product_code = make_msi.product_code(version)
    upgrade_code = "{%s}" % str(make_msi.UPGRADE_CODE).upper()
    base = release_url.rstrip("/")
    os.makedirs(folder, exist_ok=True)
    head = {"PackageIdentifier": IDENTIFIER, "PackageVersion": version}
    write(folder, IDENTIFIER + ".yaml", "version", dict(head, **{
        "DefaultLocale": LOCALE,
        "ManifestType": "version",
        "ManifestVersion": MANIFEST_VERSION,
    }))
    write(folder, "%s.locale.%s.yaml" % (IDENTIFIER, LOCALE), "defaultLocale", dict(head, **{
        "PackageLocale": LOCALE,
        "Publisher": "Tarvel",
        "PackageName": "Tarvel",
        "License": "Proprietary",
        "Copyright": "Copyright (C) 2026 Tarvel. All rights reserved.",
        "ShortDescription": "The Tarvel desktop application for Windows.",
        "Description": "Tarvel for Windows: the Tarvel application in a window of its own. "
                       "It keeps a record of the days it was used on this computer.",
        "Moniker": "tarvel",
        "Tags": ["tarvel"],
        "ManifestType": "defaultLocale",
        "ManifestVersion": MANIFEST_VERSION,
    }))
    write(folder, IDENTIFIER + ".installer.yaml", "installer", dict(head, **{
        "MinimumOSVersion": "10.0.0.0",
        "Installers": [
            {
                "Architecture": "x64",
                "InstallerType": "nullsoft",
                "Scope": "user",
                "InstallerUrl": "%s/%s" % (base, os.path.basename(setup)),
                "InstallerSha256": sha256(setup),
                "InstallerSwitches": {
                    "Silent": "/S",
                    "SilentWithProgress": "/S",
                    "InstallLocation": "/D=<INSTALLPATH>",
                },
                "ExpectedReturnCodes": [
                    {"InstallerReturnCode": code, "ReturnResponse": response}
                    for code, response in SETUP_RETURN_CODES
                ],
                "UpgradeBehavior": "install",
                "AppsAndFeaturesEntries": [
                    {"DisplayName": "Tarvel", "Publisher": "Tarvel", "DisplayVersion": version,
                     "InstallerType": "nullsoft"},
                ],
            },
            {
                "Architecture": "x64",
                "InstallerType": "msi",
                "Scope": "machine",
                "InstallerUrl": "%s/%s" % (base, os.path.basename(msi)),
                "InstallerSha256": sha256(msi),
                "InstallerSwitches": {
                    "Silent": "/qn",
                    "SilentWithProgress": "/qb",
                    "Log": '/l*v "<LOGPATH>"',
                },
                "ExpectedReturnCodes": [
                    {"InstallerReturnCode": code, "ReturnResponse": response}
                    for code, response in MSI_RETURN_CODES
                ],
                "UpgradeBehavior": "install",
                "ProductCode": product_code,
                "AppsAndFeaturesEntries": [
                    {"DisplayName": "Tarvel", "Publisher": "Tarvel", "DisplayVersion": version,
                     "ProductCode": product_code, "UpgradeCode": upgrade_code,
                     "InstallerType": "msi"},
                ],
            },
        ],
        "ManifestType": "installer",
        "ManifestVersion": MANIFEST_VERSION,
    }))


if __name__ == "__main__":
    main()
