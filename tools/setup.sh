# Shared by ./run, ./test and ./benchmark: install what is missing (Debian, as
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

OMBREL_BUILD_PACKAGES=(cmake g++ make pkg-config libwxgtk3.2-dev libgtk-3-dev libpng-dev libexpat1-dev
    zlib1g-dev)
OMBREL_DISPLAY_PACKAGES=(xvfb xauth)

# Everything else the tests need, in one place:
#  - GoogleTest; xdotool moves the real pointer; ImageMagick's import reads
#    the screen; xwininfo (x11-utils) finds windows;
#  - librsvg2-bin (rsvg-convert) and libxml2-utils (xmllint) read the saved
#    SVG drawings;
#  - desktop-file-utils, appstream and dpkg-dev check the installed files and
#    the Debian package; lintian is Debian's own check of it, and devscripts
#    brings hardening-check (with nothing else it recommends);
#  - the accessibility test runs the program on a private D-Bus session (dbus)
#    with its own AT-SPI bus and registry (at-spi2-core) and reads it with
#    pyatspi (python3-pyatspi, for Debian's /usr/bin/python3);
#  - the Wayland end-to-end test runs sway (grim takes its screenshots, wtype
#    types keys) and weston (with its screenshooter); libwayland-dev and
#    libwayland-bin (wayland-scanner) build the test's own virtual pointer;
#  - the copied picture is read back from the clipboard by xclip (X11) and
#    wl-paste (wl-clipboard, Wayland);
#  - clang and its runtime (libclang-rt-14-dev) build the drawing reader's
#    libFuzzer target.
OMBREL_TEST_PACKAGES=(libgtest-dev x11-utils xdotool imagemagick librsvg2-bin libxml2-utils
    desktop-file-utils appstream dpkg-dev lintian devscripts
    dbus at-spi2-core python3-pyatspi man-db
    sway grim wtype weston libwayland-dev libwayland-bin
    xclip wl-clipboard clang libclang-rt-14-dev)

# The programs the test suites start. A missing one is named before anything
# is built, rather than found out as a failing or skipped test.
OMBREL_TEST_PROGRAMS=(Xvfb xvfb-run xauth xdotool xwininfo import rsvg-convert xmllint
    desktop-file-validate appstreamcli dpkg-shlibdeps dpkg-deb cpack
    lintian hardening-check man gzip dbus-run-session /usr/bin/python3
    /usr/libexec/at-spi-bus-launcher
    sway swaymsg grim wtype weston weston-screenshooter wayland-scanner convert clang++
    xclip wl-paste)
# Only root makes and uses the ordinary test user.
OMBREL_ROOT_TEST_PROGRAMS=(runuser useradd)

# ombrel_require PROGRAM...: stops with one line naming the first one missing.
ombrel_require() {
    for program in "$@"; do
        command -v "$program" >/dev/null 2>&1 || {
            echo "Missing program needed by the tests: $program" >&2
            exit 1
        }
    done
}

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
