# Shared by ./run, ./test and ./bench: install what is missing (Debian, as
# root), then configure and build into the given directory.
set -euo pipefail

ombrel_install() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

OMBREL_BUILD_PACKAGES=(cmake g++ make pkg-config libwxgtk3.2-dev libgtk-3-dev)
OMBREL_DISPLAY_PACKAGES=(xvfb xauth)

# ombrel_build DIR [cmake options...]
ombrel_build() {
    local dir="$1"
    shift
    cmake -S "$OMBREL_ROOT" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}

# Root ignores file permissions, and some programs (sway) refuse to run as
# root: such tests run as this ordinary user, made here when it is missing.
OMBREL_TEST_USER=ombrel-tester
ombrel_test_user() {
    [ "$(id -u)" -eq 0 ] || return 0
    id -u "$OMBREL_TEST_USER" >/dev/null 2>&1 ||
        useradd --create-home --shell /bin/bash "$OMBREL_TEST_USER"
}
