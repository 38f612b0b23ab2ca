#!/usr/bin/env bash
# Checks of the translations (run by ctest, registered in tests/CMakeLists.txt):
#  - every language in po/LINGUAS has its catalog, and every catalog is listed;
#  - msgfmt --check accepts every catalog (header, format strings such as %s);
#  - no catalog has an untranslated or fuzzy entry, lacks a text of the
#    template or holds one the template no longer has;
#  - no catalog keeps obsolete (#~) entries, and no reference names a line
#    (po/update-pot.sh writes file names only, so moving code changes nothing);
#  - the template holds exactly the texts the code, the desktop entry and the
#    AppStream metadata mark: it is made again in a scratch folder and compared.
# Each failure names the catalog and the texts. Before that the check proves on
# broken copies of the catalogs that it finds each of these faults.
#   check-catalogs.sh            self-test, then the catalogs in po/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in msgfmt msgcat msgattrib xgettext msgmerge; do
    command -v "$tool" >/dev/null || {
        echo "missing tool: $tool (Debian package gettext)" >&2
        exit 1
    }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-catalogs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 143' TERM INT

# One line per text of a catalog or template, "context|text" (obsolete
# entries and the header left out).
texts() {
    msgattrib --no-obsolete --no-wrap --no-location "$1" 2>/dev/null | awk '
        /^msgctxt "/ { context = substr($0, 10, length($0) - 10) }
        /^msgid "/ { id = substr($0, 8, length($0) - 8); if (id != "") print context "|" id; context = "" }'
}

# Texts of a catalog with the given msgattrib selection (--untranslated, --only-fuzzy).
selected() {
    msgattrib "$2" --no-obsolete --no-wrap --no-location "$1" | sed -n 's/^msgid "\(..*\)"$/\1/p'
}

# The obsolete entries of a catalog, by their texts.
obsolete() {
    msgattrib --only-obsolete --no-wrap --no-location "$1" | sed -n 's/^#~ msgid "\(..*\)"$/  "\1"/p'
}

# References that name a line ("#: frame/Layout.cpp:122"), the first few as they stand.
numbered_references() {
    grep -E '^#:.*:[0-9]+( |$)' "$1" | head -n 3 | sed 's/^/  /'
}

# The texts in the first list and not in the second, one per line, quoted.
only_in() {
    comm -23 <(sort -u "$1") <(sort -u "$2") | sed 's/^|//; s/.*/  "&"/'
}

# check DIR TEMPLATE_NOW: prints one FAIL line per fault; returns how many.
check() {
    local dir=$1 made=$2 failures=0 listed
    fail() {
        echo "FAIL: $*"
        failures=$((failures + 1))
    }
    listed=$(grep -v '^#' "$dir/LINGUAS" | sed '/^$/d' | sort)
    local found
    found=$(cd "$dir" && ls -- *.po 2>/dev/null | sed 's/\.po$//' | sort)
    [ "$listed" = "$found" ] ||
        fail "po/LINGUAS lists [$(echo $listed)], the catalogs are [$(echo $found)]"

    texts "$dir/ombrel.pot" >"$scratch/template.texts" || fail "cannot read the template"
    local numbered
    numbered=$(numbered_references "$dir/ombrel.pot")
    [ -z "$numbered" ] ||
        fail "the template's references name lines (run po/update-pot.sh):"$'\n'"$numbered"
    texts "$made" >"$scratch/code.texts" || fail "cannot read the template made from the code"
    [ -s "$scratch/code.texts" ] || fail "the code marks no texts at all"
    local missing stale
    missing=$(only_in "$scratch/code.texts" "$scratch/template.texts")
    [ -z "$missing" ] ||
        fail "the template misses texts the code marks (run po/update-pot.sh):"$'\n'"$missing"
    stale=$(only_in "$scratch/template.texts" "$scratch/code.texts")
    [ -z "$stale" ] ||
        fail "the template holds texts nothing marks any more (run po/update-pot.sh):"$'\n'"$stale"

    local language po report
    for language in $listed; do
        po="$dir/$language.po"
        [ -f "$po" ] || continue
        if ! report=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1); then
            fail "msgfmt --check rejects $language.po:"$'\n'"$report"
            continue
        fi
        report=$(selected "$po" --untranslated | sed 's/.*/  "&"/')
        [ -z "$report" ] || fail "$language.po leaves texts untranslated:"$'\n'"$report"
        report=$(selected "$po" --only-fuzzy | sed 's/.*/  "&"/')
        [ -z "$report" ] || fail "$language.po has fuzzy entries:"$'\n'"$report"
        report=$(obsolete "$po")
        [ -z "$report" ] ||
            fail "$language.po keeps obsolete entries (run po/update-pot.sh):"$'\n'"$report"
        report=$(numbered_references "$po")
        [ -z "$report" ] ||
            fail "$language.po has references that name lines (run po/update-pot.sh):"$'\n'"$report"
        texts "$po" >"$scratch/catalog.texts" || fail "cannot read $language.po"
        report=$(only_in "$scratch/template.texts" "$scratch/catalog.texts")
        [ -z "$report" ] || fail "$language.po lacks texts of the template:"$'\n'"$report"
        report=$(only_in "$scratch/catalog.texts" "$scratch/template.texts")
        [ -z "$report" ] ||
            fail "$language.po holds texts the template does not (run po/update-pot.sh):"$'\n'"$report"
    done
    return "$failures"
}

"$root/po/update-pot.sh" "$scratch/made.pot"

# --- The check finds each fault in a broken copy -------------------------
selftest_failures=0
# expect_fault NAME WANTED COMMAND...: COMMAND breaks a fresh copy in $copy;
# the check must then fail with a report that holds WANTED.
expect_fault() {
    local name=$1 wanted=$2
    shift 2
    copy="$scratch/copy"
    rm -rf "$copy"
    mkdir "$copy"
    cp "$root/po/LINGUAS" "$copy/"
    local file
    for file in "$root"/po/*.po "$root/po/ombrel.pot"; do
        msgcat --no-wrap "$file" -o "$copy/$(basename "$file")" 2>/dev/null
    done
    "$@"
    local report
    if report=$(check "$copy" "$scratch/made.pot"); then
        echo "SELF-TEST FAILED: the check misses $name"
        selftest_failures=$((selftest_failures + 1))
    elif [[ "$report" != *"$wanted"* ]]; then
        echo "SELF-TEST FAILED: for $name the check reports: $report"
        selftest_failures=$((selftest_failures + 1))
    fi
}
# drop_text TEXT FILE: the copy's FILE without the entry of TEXT.
drop_text() {
    awk -v entry="msgid \"$1\"\n" 'BEGIN { RS = ""; ORS = "\n\n" } !index($0 "\n", entry)' \
        "$scratch/copy/$2" >"$scratch/dropped"
    mv "$scratch/dropped" "$scratch/copy/$2"
}
expect_fault "an untranslated text" 'de.po leaves texts untranslated:'$'\n''  "Pen width"' \
    sed -i '/^msgid "Pen width"$/{n;s/.*/msgstr ""/}' "$scratch/copy/de.po"
expect_fault "a fuzzy entry" 'fr.po has fuzzy entries:'$'\n''  "Round"' \
    sed -i 's/^msgid "Round"$/#, fuzzy\n&/' "$scratch/copy/fr.po"
expect_fault "a translation without the path's %s" 'msgfmt --check rejects es.po' \
    sed -i '/^msgid "Saved to: %s"$/{n;s/.*/msgstr "Guardado"/}' "$scratch/copy/es.po"
expect_fault "a text the template misses" 'the template misses texts the code marks' \
    drop_text "Drawing" ombrel.pot
expect_fault "a text a catalog lacks" 'it.po lacks texts of the template:'$'\n''  "Circle"' \
    drop_text "Circle" it.po
expect_fault "a catalog missing from LINGUAS" 'po/LINGUAS lists' \
    sed -i '/^pt_BR$/d' "$scratch/copy/LINGUAS"
# obsolete_entry FILE: the copy's FILE keeps a text the code no longer marks.
obsolete_entry() {
    printf '\n#~ msgid "Save as BMP"\n#~ msgstr "Als BMP speichern"\n' >>"$scratch/copy/$1"
}
expect_fault "an obsolete entry" '  "Save as BMP"' \
    obsolete_entry de.po
expect_fault "a catalog's reference with a line" 'es.po has references that name lines' \
    sed -i 's|^#: about/About1Frm.cpp$|#: about/About1Frm.cpp:59|' "$scratch/copy/es.po"
expect_fault "a template's reference with a line" "the template's references name lines" \
    sed -i 's|^#: frame/Tools.cpp$|#: frame/Tools.cpp:35|' "$scratch/copy/ombrel.pot"
[ "$selftest_failures" -eq 0 ] || exit 1
echo "the check finds untranslated, fuzzy, malformed, unlisted, missing and obsolete texts" \
    "and references to lines"

# --- The catalogs themselves ---------------------------------------------
if ! check "$root/po" "$scratch/made.pot"; then
    echo "the catalogs need work (see above)" >&2
    exit 1
fi
echo "all catalogs complete: $(grep -v '^#' "$root/po/LINGUAS" | sed '/^$/d' | tr '\n' ' ')"
