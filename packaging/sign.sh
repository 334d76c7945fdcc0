#!/usr/bin/env bash
# Signs one PE file in place with Authenticode (SHA-256), for scripts/package and for the
# installer's uninstaller (makensis runs it through !uninstfinalize):
#
#   packaging/sign.sh FILE
#
# From the environment (scripts/package sets them):
#   TARVEL_SIGN_PKCS12         the certificate and its key, a PKCS#12 file
#   TARVEL_SIGN_PASSWORD_FILE  a file whose first line is that file's password
#   TARVEL_SIGN_TIME           the signing time written into the signature (Unix time), so that
#                              signing the same bytes with the same key gives the same bytes
#   TARVEL_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamp server, for a release
set -euo pipefail
file=$1
: "${TARVEL_SIGN_PKCS12:?the PKCS#12 file to sign with}"
: "${TARVEL_SIGN_PASSWORD_FILE:?the file holding its password}"
args=(sign -pkcs12 "$TARVEL_SIGN_PKCS12" -readpass "$TARVEL_SIGN_PASSWORD_FILE" -h sha256 -n Tarvel)
if [ -n "${TARVEL_SIGN_TIMESTAMP_URL:-}" ]; then
  args+=(-ts "$TARVEL_SIGN_TIMESTAMP_URL")
else
  args+=(-time "${TARVEL_SIGN_TIME:?the signing time}")
fi
signed="$file.signed"
trap 'rm -f "$signed"' EXIT
osslsigncode "${args[@]}" -in "$file" -out "$signed" >/dev/null
mv -f "$signed" "$file"
