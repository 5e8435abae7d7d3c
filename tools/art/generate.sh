#!/bin/sh
# Regenerate the game's pictures (images/*.png) and the two documentation
# pictures (docs/contact_sheet.png, docs/table_mockup.png) from the sources
# in tools/art/.  Installs the Debian packages it needs when run as root;
# otherwise names the apt-get line to run.  Output is byte-identical from
# run to run.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

packages="python3 python3-cairo python3-numpy python3-fonttools fonts-league-spartan fonts-bebas-neue fonts-dejavu-core"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update
        DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
    else
        echo "missing packages:$missing" >&2
        echo "run: sudo apt-get install -y --no-install-recommends$missing" >&2
        exit 1
    fi
fi

# Debian's interpreter, which sees the packages above (not a pyenv or venv one)
python=/usr/bin/python3
"$python" "$here/generate.py" --images "$root/images"
"$python" "$here/docs.py" --images "$root/images" --docs "$root/docs"
