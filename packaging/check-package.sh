#!/usr/bin/env bash
# Checks of the installed tree and of the Debian package, run by ctest
# (registered in tests/packaging.cmake):
#   check-package.sh install BUILD_DIR SOURCE_DIR
#       cmake --install into a scratch prefix; the desktop entry, AppStream
#       metainfo and icons are where desktops look for them and validate.
#   check-package.sh deb BUILD_DIR SOURCE_DIR HARDENING_PROBE
#       cpack -G DEB; the control fields and file list are right, lintian
#       finds no error and no warning, the program inside is built with
#       Debian's hardening (hardening-check), and the program unpacked from the
#       package opens its main window (needs a display). HARDENING_PROBE is a
#       program built with the same flags that has a call _FORTIFY_SOURCE
#       checks at run time (tests/hardening_probe.cpp).
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd)
source_dir=$(cd "$3" && pwd)
probe=${4:-}
app_id=org.ombrel.Ombrel
icon_sizes=(16 32 48 64 128 256)
mapfile -t languages < <(grep -v '^#' "$source_dir/po/LINGUAS" | sed '/^$/d')

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-package.XXXXXX")
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT # so that a stopped check still cleans up

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
need() {
    command -v "$1" >/dev/null || {
        echo "missing tool: $1 (Debian package $2)" >&2
        exit 1
    }
}

# Width and height stored in a PNG file's header, as "WxH".
png_size() {
    local bytes
    bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' \n' ' ')
    read -r w3 w2 w1 w0 h3 h2 h1 h0 <<<"$bytes"
    echo "$(((w3 << 24) | (w2 << 16) | (w1 << 8) | w0))x$(((h3 << 24) | (h2 << 16) | (h1 << 8) | h0))"
}

# The files every installation must hold, relative to the prefix.
expected_files() {
    echo bin/ombrel
    echo "share/applications/$app_id.desktop"
    echo "share/metainfo/$app_id.metainfo.xml"
    echo share/doc/ombrel/changelog.gz
    echo share/doc/ombrel/copyright
    echo share/man/man1/ombrel.1.gz
    echo "share/icons/hicolor/scalable/apps/$app_id.svg"
    for size in "${icon_sizes[@]}"; do
        echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
    for language in "${languages[@]}"; do
        echo "share/locale/$language/LC_MESSAGES/ombrel.mo"
    done
}

desktop_value() { sed -n "s/^$1=//p" "$2"; }

check_install() {
    need desktop-file-validate desktop-file-utils
    need appstreamcli appstream
    need msgunfmt gettext
    local prefix="$scratch/usr"
    cmake --install "$build" --prefix "$prefix" >/dev/null

    local listed
    listed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
    [ "$listed" = "$(expected_files | sort)" ] ||
        fail "installed files differ from the expected set:$(diff <(expected_files | sort) <(echo "$listed"))"
    [ -x "$prefix/bin/ombrel" ] || fail "bin/ombrel is not executable"

    # Desktop entry.
    local desktop="$prefix/share/applications/$app_id.desktop"
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
    # Not even a hint (such as a category that wants its main category beside it).
    local remarks
    remarks=$(desktop-file-validate "$desktop" 2>&1)
    [ -z "$remarks" ] || fail "desktop-file-validate remarks on $desktop: $remarks"
    [ "$(desktop_value Name "$desktop")" = Ombrel ] || fail "desktop entry: Name is not Ombrel"
    [ "$(desktop_value Exec "$desktop")" = "ombrel %f" ] || fail "desktop entry: Exec is not 'ombrel %f'"
    # Ombrel opens only the PNG and SVG pictures it saved itself: it claims
    # no file types, which would make it the choice for every picture.
    [ -z "$(desktop_value MimeType "$desktop")" ] || fail "desktop entry: claims MIME types"
    [ "$(desktop_value Icon "$desktop")" = "$app_id" ] || fail "desktop entry: Icon is not $app_id"
    [ "$(desktop_value Type "$desktop")" = Application ] || fail "desktop entry: Type is not Application"
    [ "$(desktop_value Categories "$desktop")" = "Graphics;2DGraphics;VectorGraphics;" ] ||
        fail "desktop entry: Categories is not Graphics;2DGraphics;VectorGraphics;"
    [ -n "$(desktop_value Comment "$desktop")" ] || fail "desktop entry: no Comment"
    # Translated for every language the program speaks; the name stays the same.
    local language key
    for language in "${languages[@]}"; do
        for key in GenericName Comment Keywords; do
            local translated
            translated=$(desktop_value "$key\\[$language\\]" "$desktop")
            [ -n "$translated" ] && [ "$translated" != "$(desktop_value "$key" "$desktop")" ] ||
                fail "desktop entry: $key is not translated to $language"
        done
        [ "$(desktop_value "Name\\[$language\\]" "$desktop")" = Ombrel ] ||
            fail "desktop entry: Name[$language] is not Ombrel"
    done
    # The validator is strict enough to notice a broken entry.
    grep -v '^Name=' "$desktop" >"$scratch/broken.desktop"
    if desktop-file-validate "$scratch/broken.desktop" >/dev/null 2>&1; then
        fail "desktop-file-validate accepts an entry without Name"
    fi

    # AppStream metainfo: valid alone, and together with the desktop entry and icons.
    local metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate rejects $metainfo"
    appstreamcli validate-tree --no-net "$scratch" || fail "appstreamcli validate-tree rejects the installed tree"
    grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo: component id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "metainfo: does not launch $app_id.desktop"
    for language in "${languages[@]}"; do
        local element
        for element in summary p li; do
            grep -q "<$element xml:lang=\"$language\">" "$metainfo" ||
                fail "metainfo: no <$element> in $language"
        done
    done

    # The catalogs are the ones the build compiled, and hold the program's texts.
    for language in "${languages[@]}"; do
        local catalog="$prefix/share/locale/$language/LC_MESSAGES/ombrel.mo"
        cmp -s "$build/locale/$language/LC_MESSAGES/ombrel.mo" "$catalog" ||
            fail "$catalog is not the catalog the build made"
        local texts
        texts=$(msgunfmt "$catalog" 2>/dev/null) || true
        grep -qx 'msgid "Selected tool: %s"' <<<"$texts" ||
            fail "$catalog does not translate the program's texts"
    done

    # Icons: the palette picture itself as scalable icon, and PNGs of the right sizes.
    cmp -s "$source_dir/resources/icons/palette.svg" "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" ||
        fail "scalable icon is not resources/icons/palette.svg"
    for size in "${icon_sizes[@]}"; do
        local png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
        [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG file"
        [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png"), not ${size}x${size}"
    done
}

check_deb() {
    need cpack cmake
    need dpkg-deb dpkg
    need dpkg-shlibdeps dpkg-dev
    need xdotool xdotool
    need lintian lintian
    need hardening-check devscripts
    need man man-db
    [ -f "$probe" ] || {
        echo "no hardening probe: $probe" >&2
        exit 1
    }
    [ -n "${DISPLAY:-}" ] || {
        echo "no DISPLAY: run under xvfb-run" >&2
        exit 1
    }
    (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >cpack.log 2>&1) || {
        cat "$scratch/cpack.log" >&2
        fail "cpack -G DEB failed"
        return
    }
    local debs=("$scratch"/out/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || {
        fail "cpack made no single .deb: ${debs[*]}"
        return
    }
    local deb=${debs[0]}
    [ "$(basename "$deb")" = "ombrel_1.0_$(dpkg --print-architecture).deb" ] ||
        fail "package file is named $(basename "$deb")"

    # Control file.
    dpkg-deb -I "$deb" >"$scratch/info" || fail "dpkg-deb -I cannot read the package"
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = ombrel ] || fail "control: Package is '$(field Package)'"
    [ "$(field Version)" = 1.0 ] || fail "control: Version is '$(field Version)'"
    [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "control: Architecture is '$(field Architecture)'"
    [ "$(field Section)" = graphics ] || fail "control: Section is '$(field Section)'"
    [[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "control: Maintainer '$(field Maintainer)' is not 'Name <address>'"
    local description
    description=$(field Description)
    [ "$(echo "$description" | wc -l)" -ge 2 ] && [ -n "$(echo "$description" | head -1)" ] ||
        fail "control: Description lacks a summary line and a long description"
    # Depends comes from dpkg-shlibdeps: one entry per library package the binary links.
    local depends
    depends=$(field Depends)
    for lib in libc6 libstdc++6 libwxgtk3.2-1 libwxbase3.2-1 libgtk-3-0; do
        [[ ", $depends," == *", $lib (>= "* ]] || fail "control: Depends ($depends) lacks a versioned $lib"
    done

    # Contents: exactly the installed files, under /usr.
    local contents
    contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
    [ "$contents" = "$(expected_files | sort)" ] ||
        fail "package contents differ from the expected set:$(diff <(expected_files | sort) <(echo "$contents"))"

    # Debian's own checker: no error and no warning (notes are allowed).
    lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
        fail "lintian rejects the package: $(cat "$scratch/lintian.log")"
    # The changelog and the manual page are what they claim to be.
    local root="$scratch/root"
    dpkg-deb -x "$deb" "$root"
    local doc="$root/usr/share/doc/ombrel"
    [[ "$(zcat "$doc/changelog.gz")" == "ombrel (1.0) "* ]] ||
        fail "changelog.gz does not begin with the entry for ombrel (1.0)"
    local dep5=https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
    grep -qx "Format: $dep5" "$doc/copyright" && grep -qx 'License: MIT' "$doc/copyright" ||
        fail "copyright is not a machine-readable (DEP-5) file naming a licence"
    MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/ombrel.1.gz" >/dev/null 2>"$scratch/man.log"
    [ ! -s "$scratch/man.log" ] || fail "man warns about ombrel.1: $(cat "$scratch/man.log")"
    local manual
    manual=$(zcat "$root/usr/share/man/man1/ombrel.1.gz" | tr -s ' \n' ' ')
    for says in ".RI [ FILE ]" "Exec=ombrel %f" "\-\-help" "File > Open" "PNG" "SVG" "BMP" \
        "untitled.bmp" "screen readers" "LC_MESSAGES"; do
        [[ "$manual" == *"$says"* ]] || fail "the manual page does not mention '$says'"
    done

    # Hardening as dpkg-buildflags gives it: PIE, stack protector, full RELRO
    # and immediate binding checked on the installed program. Control-flow
    # protection is left out: Debian 12's C runtime is not built for it, so no
    # program linked against it can have it. _FORTIFY_SOURCE shows only in
    # calls that are checked at run time; the program's calls are all proven
    # safe when compiled, so the probe built with the same flags stands in.
    hardening-check --nocfprotection --nofortify "$root/usr/bin/ombrel" >"$scratch/hardening.log" 2>&1 ||
        fail "hardening-check on usr/bin/ombrel: $(cat "$scratch/hardening.log")"
    hardening-check --nocfprotection "$probe" >"$scratch/probe.log" 2>&1 ||
        fail "hardening-check on the probe built with the program's flags: $(cat "$scratch/probe.log")"
    grep -q 'Fortify Source functions: yes' "$scratch/probe.log" ||
        fail "the program's flags do not fortify calls: $(cat "$scratch/probe.log")"

    # The program from the package starts and opens its main window.
    if ldd "$root/usr/bin/ombrel" | grep -q 'not found'; then
        fail "unpacked program misses libraries: $(ldd "$root/usr/bin/ombrel" | grep 'not found')"
        return
    fi
    "$root/usr/bin/ombrel" >"$scratch/app.log" 2>&1 &
    app_pid=$!
    local window
    window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" --name '^Ombrel 1\.0$' | head -1) || true
    if [ -z "$window" ]; then
        fail "the unpacked program showed no window 'Ombrel 1.0' within 30 s"
        cat "$scratch/app.log" >&2
    else
        kill -0 "$app_pid" 2>/dev/null || fail "the unpacked program exited after showing its window"
        echo "window $window 'Ombrel 1.0' of the unpacked program"
    fi
}

case "$mode" in
install) check_install ;;
deb) check_deb ;;
*)
    echo "usage: $0 install BUILD_DIR SOURCE_DIR | deb BUILD_DIR SOURCE_DIR HARDENING_PROBE" >&2
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all $mode checks passed"
