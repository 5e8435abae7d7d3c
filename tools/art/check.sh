#!/usr/bin/env bash
# Draws every picture again into a scratch folder and compares it byte for byte with the
# committed one; fails on the first difference.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
/usr/bin/python3 "$here/generate.py" --images "$scratch" >/dev/null
count=0
for committed in "$root"/images/*.png; do
    cmp "$committed" "$scratch/$(basename "$committed")"
    count=$((count + 1))
done
[ "$(ls "$scratch"/*.png | wc -l)" -eq "$count" ]
echo "$count pictures reproduced byte for byte"
