#!/usr/bin/env bash
# Fetches test data that nobody on the team made, from Debian's package archive, into the
# folder given (unpacked, not installed): one sub-folder per package. Already fetched
# packages are kept. Needs the package lists (apt-get update) to be present.
set -euo pipefail
dest=${1:?usage: fetch.sh FOLDER}
mkdir -p "$dest"
cd "$dest"
for package in yudit-doc libsixel-examples gdk-pixbuf-tests; do
    [ -d "$package" ] && continue
    rm -f "${package}"_*.deb
    apt-get download -q "$package" >/dev/null
    dpkg-deb -x "${package}"_*.deb "$package.partial"
    mv "$package.partial" "$package"
    rm -f "${package}"_*.deb
done
