# Debian packages the project needs, and a check that installs or names the missing ones.
# Sourced by play.sh and test.sh.

TANDREL_PACKAGES=(
    g++ clang cmake ninja-build pkg-config
    libgtest-dev
    libpng-dev libjpeg-dev zlib1g-dev libenet-dev
    libjpeg-turbo-progs imagemagick
    # SDL2 for the platform layer; an X server, input injection, the desktop's chooser
    # and the core fonts of SDL's own message boxes for the real-window tests.
    libsdl2-dev libx11-dev libxtst-dev
    xvfb xauth xdotool x11-utils zenity xfonts-base
    # OpenGL on Mesa's software rasterizer, and xrandr to add display modes for the
    # full-screen tests.
    libgl-dev libgl1-mesa-dri x11-xserver-utils
    # The artwork generator, whose output a test compares with the committed pictures.
    python3 python3-cairo python3-numpy python3-fonttools
    fonts-league-spartan fonts-bebas-neue fonts-dejavu-core
)

# Installs the missing packages when running as root; otherwise prints the apt-get line
# to run and fails.
ensure_packages() {
    local missing=() pkg
    for pkg in "${TANDREL_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"
    else
        echo "Missing Debian packages. Install them with:"
        echo "    sudo apt-get install -y ${missing[*]}"
        return 1
    fi
}
