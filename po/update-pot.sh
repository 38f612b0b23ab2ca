#!/usr/bin/env bash
# The texts to translate: refreshes po/ombrel.pot from the texts the code marks
# (_, C_, N_ and P_ of platform/Translation.h), the desktop entry and the
# AppStream metadata, and merges it into every catalog listed in po/LINGUAS.
# References name the file only, not the line, so moving code changes no
# catalog; texts the code no longer marks leave the catalogs (no obsolete #~
# entries).
#   po/update-pot.sh             refresh the template and the catalogs
#   po/update-pot.sh FILE.pot    only write the template as it would be to FILE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

template=${1:-po/ombrel.pot}
sources=$(find app about accessibility files frame platform resources shapes \
    -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
# shellcheck disable=SC2086 # one word per file name; the folders hold no spaces
xgettext --from-code=UTF-8 --add-comments=TRANSLATORS: --sort-by-file --add-location=file \
    --package-name=Ombrel --package-version=1.0 --msgid-bugs-address=ombrel@example.org \
    --copyright-holder="The Ombrel developers" \
    --keyword=_ --keyword=C_:1c,2 --keyword=N_ --keyword=P_:1,2 \
    -o "$template" $sources \
    packaging/org.ombrel.Ombrel.desktop packaging/org.ombrel.Ombrel.metainfo.xml

[ $# -eq 0 ] || exit 0
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ombrel-merge.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
while read -r language; do
    [ -n "$language" ] || continue
    msgmerge --quiet --no-fuzzy-matching --add-location=file \
        -o "$scratch/$language.po" "po/$language.po" "$template"
    msgattrib --no-obsolete -o "po/$language.po" "$scratch/$language.po"
done <po/LINGUAS
