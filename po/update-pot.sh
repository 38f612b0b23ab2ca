#!/usr/bin/env bash
# The texts to translate: refreshes po/ombrel.pot from the texts the code marks
# (_, C_ and P_, platform/Translation.h; _ and N_, shapes/ReaderText.h), the desktop entry and the AppStream
# metadata, and merges it into every catalog listed in po/LINGUAS.
#   po/update-pot.sh             refresh the template and the catalogs
#   po/update-pot.sh FILE.pot    only write the template as it would be to FILE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

template=${1:-po/ombrel.pot}
sources=$(find app about accessibility frame platform resources shapes \
    -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
# shellcheck disable=SC2086 # one word per file name; the folders hold no spaces
xgettext --from-code=UTF-8 --add-comments=TRANSLATORS: --sort-by-file \
    --package-name=Ombrel --package-version=1.0 --msgid-bugs-address=ombrel@example.org \
    --copyright-holder="The Ombrel developers" \
    --keyword=_ --keyword=C_:1c,2 --keyword=N_ --keyword=P_:1,2 \
    -o "$template" $sources \
    packaging/org.ombrel.Ombrel.desktop packaging/org.ombrel.Ombrel.metainfo.xml

[ $# -eq 0 ] || exit 0
while read -r language; do
    [ -n "$language" ] || continue
    msgmerge --quiet --update --backup=none --no-fuzzy-matching "po/$language.po" "$template"
done <po/LINGUAS
