#!/usr/bin/env python3
"""The rules of the winget manifest schemas of manifest version 1.10.0 (the version,
defaultLocale and installer schemas of the multi-file form), written down here as JSON Schema
(draft-07, as the published ones are) from their published definitions: required fields, field
names (no others allowed), patterns, lengths and enumerations. Only what a manifest of ours can
hold is listed in full; a field the published schema has and ours never uses is left out, so
that it counts as unknown.

    winget_schema.py FOLDER     checks every *.yaml of FOLDER; exit 1 and the reason on a fault
"""
import os
import sys

import jsonschema
import yaml

MANIFEST_VERSION = "1.10.0"
_UINT16 = r"(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])"

DEFINITIONS = {
    "PackageIdentifier": {
        "type": "string",
        "pattern": r'^[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}(\.[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}){1,7}$',
        "maxLength": 128,
    },
    "PackageVersion": {
        "type": "string", "pattern": r'^[^\\/:\*\?"<>\|\x01-\x1f]+$', "maxLength": 128,
    },
    "Locale": {
        "type": "string",
        "pattern": r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$",
        "maxLength": 20,
    },
    "ManifestVersion": {
        "type": "string", "pattern": r"^%s(\.%s){2}$" % (_UINT16, _UINT16),
        "const": MANIFEST_VERSION,
    },
    "Url": {"type": "string", "pattern": r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$", "maxLength": 2048},
    "Tag": {"type": "string", "minLength": 1, "maxLength": 40},
    "Sha256": {"type": "string", "pattern": r"^[A-Fa-f0-9]{64}$"},
    "ProductCode": {"type": "string", "minLength": 1, "maxLength": 255},
    "Architecture": {"type": "string", "enum": ["x86", "x64", "arm", "arm64", "neutral"]},
    "InstallerType": {
        "type": "string",
        "enum": ["msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa",
                 "portable", "font"],
    },
    "Scope": {"type": "string", "enum": ["user", "machine"]},
    "UpgradeBehavior": {"type": "string", "enum": ["install", "uninstallPrevious", "deny"]},
    "MinimumOSVersion": {
        "type": "string", "pattern": r"^%s(\.%s){0,3}$" % (_UINT16, _UINT16),
    },
    "InstallerReturnCode": {
        "type": "integer", "not": {"enum": [0]}, "minimum": -2147483648,
        "maximum": 4294967295,
    },
    "InstallerSwitches": {
        "type": "object",
        "properties": {
            name: {"type": "string", "minLength": 1, "maxLength": 512}
            for name in ("Silent", "SilentWithProgress", "Interactive", "InstallLocation", "Log",
                         "Upgrade", "Repair")
        } | {"Custom": {"type": "string", "minLength": 1, "maxLength": 2048}},
        "additionalProperties": False,
    },
    "ExpectedReturnCodes": {
        "type": "array", "maxItems": 128, "uniqueItems": True,
        "items": {
            "type": "object",
            "properties": {
                "InstallerReturnCode": {"$ref": "#/definitions/InstallerReturnCode"},
                "ReturnResponse": {
                    "type": "string",
                    "enum": ["packageInUse", "packageInUseByApplication", "installInProgress",
                             "fileInUse", "missingDependency", "diskFull",
                             "insufficientMemory", "invalidParameter", "noNetwork",
                             "contactSupport", "rebootRequiredToFinish",
                             "rebootRequiredForInstall", "rebootInitiated", "cancelledByUser",
                             "alreadyInstalled", "downgrade", "blockedByPolicy",
                             "systemNotSupported", "custom"],
                },
                "ReturnResponseUrl": {"$ref": "#/definitions/Url"},
            },
            "required": ["InstallerReturnCode", "ReturnResponse"],
            "additionalProperties": False,
        },
    },
    "AppsAndFeaturesEntries": {
        "type": "array", "maxItems": 128,
        "items": {
            "type": "object",
            "properties": {
                "DisplayName": {"type": "string", "minLength": 1, "maxLength": 256},
                "Publisher": {"type": "string", "minLength": 1, "maxLength": 256},
                "DisplayVersion": {"type": "string", "minLength": 1, "maxLength": 128},
                "ProductCode": {"$ref": "#/definitions/ProductCode"},
                "UpgradeCode": {"$ref": "#/definitions/ProductCode"},
                "InstallerType": {"$ref": "#/definitions/InstallerType"},
            },
            "additionalProperties": False,
        },
    },
}

INSTALLER_FIELDS = {
    "InstallerLocale": {"$ref": "#/definitions/Locale"},
    "Platform": {"type": "array", "items": {"enum": ["Windows.Desktop", "Windows.Universal"]}},
    "MinimumOSVersion": {"$ref": "#/definitions/MinimumOSVersion"},
    "InstallerType": {"$ref": "#/definitions/InstallerType"},
    "Scope": {"$ref": "#/definitions/Scope"},
    "InstallerSwitches": {"$ref": "#/definitions/InstallerSwitches"},
    "InstallerSuccessCodes": {
        "type": "array", "maxItems": 16, "uniqueItems": True,
        "items": {"$ref": "#/definitions/InstallerReturnCode"},
    },
    "ExpectedReturnCodes": {"$ref": "#/definitions/ExpectedReturnCodes"},
    "UpgradeBehavior": {"$ref": "#/definitions/UpgradeBehavior"},
    "ProductCode": {"$ref": "#/definitions/ProductCode"},
    "AppsAndFeaturesEntries": {"$ref": "#/definitions/AppsAndFeaturesEntries"},
    "ElevationRequirement": {
        "type": "string", "enum": ["elevationRequired", "elevationProhibited", "elevatesSelf"],
    },
}


def _manifest(kind, properties, required):
    head = {
        "PackageIdentifier": {"$ref": "#/definitions/PackageIdentifier"},
        "PackageVersion": {"$ref": "#/definitions/PackageVersion"},
        "ManifestType": {"type": "string", "const": kind},
        "ManifestVersion": {"$ref": "#/definitions/ManifestVersion"},
    }
    return {
        "$schema": "http://json-schema.org/draft-07/schema#",
        "definitions": DEFINITIONS,
        "type": "object",
        "properties": dict(head, **properties),
        "required": ["PackageIdentifier", "PackageVersion"] + required +
                    ["ManifestType", "ManifestVersion"],
        "additionalProperties": False,
    }


def _text(low, high):
    return {"type": "string", "minLength": low, "maxLength": high}


SCHEMAS = {
    "version": _manifest("version", {"DefaultLocale": {"$ref": "#/definitions/Locale"}},
                         ["DefaultLocale"]),
    "defaultLocale": _manifest("defaultLocale", {
        "PackageLocale": {"$ref": "#/definitions/Locale"},
        "Publisher": _text(2, 256),
        "PublisherUrl": {"$ref": "#/definitions/Url"},
        "PublisherSupportUrl": {"$ref": "#/definitions/Url"},
        "Author": _text(2, 256),
        "PackageName": _text(2, 256),
        "PackageUrl": {"$ref": "#/definitions/Url"},
        "License": _text(3, 512),
        "LicenseUrl": {"$ref": "#/definitions/Url"},
        "Copyright": _text(3, 512),
        "ShortDescription": _text(3, 256),
        "Description": _text(3, 10000),
        "Moniker": {"$ref": "#/definitions/Tag"},
        "Tags": {"type": "array", "maxItems": 16, "uniqueItems": True,
                 "items": {"$ref": "#/definitions/Tag"}},
        "ReleaseNotesUrl": {"$ref": "#/definitions/Url"},
    }, ["PackageLocale", "Publisher", "PackageName", "License", "ShortDescription"]),
    "installer": _manifest("installer", dict(INSTALLER_FIELDS, **{
        "Installers": {
            "type": "array", "minItems": 1, "maxItems": 1024,
            "items": {
                "type": "object",
                "properties": dict(INSTALLER_FIELDS, **{
                    "Architecture": {"$ref": "#/definitions/Architecture"},
                    "InstallerUrl": {"$ref": "#/definitions/Url"},
                    "InstallerSha256": {"$ref": "#/definitions/Sha256"},
                }),
                "required": ["Architecture", "InstallerUrl", "InstallerSha256"],
                "additionalProperties": False,
            },
        },
    }), ["Installers"]),
}


class SchemaError(Exception):
    pass


def check_manifest(path):
    """The manifest in PATH, read and checked against the schema its ManifestType names."""
    with open(path, encoding="utf-8") as source:
        text = source.read()
    first = text.splitlines()[0] if text else ""
    try:
        manifest = yaml.safe_load(text)
    except yaml.YAMLError as error:
        raise SchemaError("%s is no YAML: %s" % (path, error))
    if not isinstance(manifest, dict) or manifest.get("ManifestType") not in SCHEMAS:
        raise SchemaError("%s names no known ManifestType" % path)
    kind = manifest["ManifestType"]
    expected = "# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.%s.schema.json" \
        % (kind, MANIFEST_VERSION)
    if first != expected:
        raise SchemaError("%s begins %r, not %r" % (path, first, expected))
    validator = jsonschema.Draft7Validator(SCHEMAS[kind])
    errors = sorted(validator.iter_errors(manifest), key=lambda e: list(e.absolute_path))
    if errors:
        raise SchemaError("%s: %s" % (path, "; ".join(
            "%s: %s" % ("/".join(str(p) for p in e.absolute_path) or "(top)", e.message)
            for e in errors)))
    if kind == "installer":
        for installer in manifest["Installers"]:
            if "InstallerType" not in installer and "InstallerType" not in manifest:
                raise SchemaError("%s: an installer without InstallerType" % path)
    return manifest


def check_folder(folder):
    """Every manifest of the multi-file form in FOLDER, checked, and that they agree:
    {ManifestType: manifest}."""
    manifests = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".yaml"):
            raise SchemaError("%s in %s is no manifest" % (name, folder))
        manifest = check_manifest(os.path.join(folder, name))
        kind = manifest["ManifestType"]
        if kind in manifests:
            raise SchemaError("two %s manifests in %s" % (kind, folder))
        identifier = manifest["PackageIdentifier"]
        expected = {"version": identifier, "installer": identifier + ".installer",
                    "defaultLocale": "%s.locale.%s" % (identifier,
                                                       manifest.get("PackageLocale"))}[kind]
        if name != expected + ".yaml":
            raise SchemaError("the %s manifest is %s, not %s.yaml" % (kind, name, expected))
        manifests[kind] = manifest
    if sorted(manifests) != ["defaultLocale", "installer", "version"]:
        raise SchemaError("%s holds the manifests %s" % (folder, sorted(manifests)))
    for field in ("PackageIdentifier", "PackageVersion"):
        values = {manifest[field] for manifest in manifests.values()}
        if len(values) != 1:
            raise SchemaError("the manifests disagree on %s: %s" % (field, sorted(values)))
    if manifests["version"]["DefaultLocale"] != manifests["defaultLocale"]["PackageLocale"]:
        raise SchemaError("DefaultLocale is not the defaultLocale manifest's PackageLocale")
    return manifests


if __name__ == "__main__":
    try:
        check_folder(sys.argv[1])
    except SchemaError as error:
        sys.exit(str(error))
    print("%s: the manifests keep the %s schema" % (sys.argv[1], MANIFEST_VERSION))
