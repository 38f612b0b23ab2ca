#!/usr/bin/env bash
# Checks of the translations (run by ctest, registered in tests/CMakeLists.txt):
#  - every language in po/LINGUAS has its catalog, and every catalog is listed;
#  - msgfmt --check accepts every catalog (header, format strings such as %s);
#  - no catalog has an untranslated or fuzzy entry, lacks a text of the
#    template or holds one the template no longer has;
#  - no catalog keeps obsolete (#~) entries, and no reference names a line
#    (po/update-pot.sh writes file names only, so moving code changes nothing);
#  - texts that name one thing in two places read alike in every catalog (a
#    tooltip and the menu item of one command, a control and the field it
#    sets), no catalog uses a word it keeps out (a word that says the opposite
#    of what a command does, a second word for one thing), and French puts a
#    non-breaking space before : ; ! ? and inside « »;
#  - the template holds exactly the texts the code, the desktop entry and the
#    AppStream metadata mark: it is made again in a scratch folder and compared.
# Each failure names the catalog and the texts. Before that the check proves on
# broken copies of the catalogs that it finds each of these faults.
#   check-catalogs.sh            self-test, then the catalogs in po/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in msgfmt msgcat msgattrib xgettext msgmerge perl; do
    command -v "$tool" >/dev/null || {
        echo "missing tool: $tool (Debian packages gettext and perl)" >&2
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

# One line per translated text of a catalog, "context|text<TAB>translation",
# both as the catalog writes them (continuation lines joined).
translations() {
    msgattrib --no-obsolete --no-wrap --no-location "$1" 2>/dev/null | awk '
        function body(line) { sub(/^[a-z]+ "/, "", line); sub(/"$/, "", line); return line }
        function flush() { if (id != "") print context "|" id "\t" text; context = id = text = part = "" }
        /^msgctxt "/ { context = body($0) }
        /^msgid "/ { id = body($0); part = "id" }
        /^msgstr "/ { text = body($0); part = "str" }
        /^"/ { line = substr($0, 2, length($0) - 2); if (part == "id") id = id line; else text = text line }
        /^$/ { flush() }
        END { flush() }'
}

# Texts that name one thing in two places, as "context|text" pairs: with
# `same`, the two translations are alike (the first letter's case aside); with
# `within`, the second's translation holds the first's. A tooltip and the menu
# item of one command, a control and the drawing field it sets, a pen style
# and the styles named after it.
alike_texts() {
    cat <<'EOF'
same	|Pen width	|pen width
same	|Pen style	|pen style
within	|New	|New document
within	|Save	|Save to file
within	|Rectangle	|Round Rectangle
within	|Foreground	|Set Foreground
within	|Background	|Set Background
within	|Dash	|Short dash
within	|Dash	|Long Dash
EOF
}

# Words a catalog keeps out (Perl patterns, in any case; \b marks a word's
# edge, so that "Annulla" does not catch "annullata"), and why: a word that says the
# opposite of what a command does, or a second word for one thing.
kept_out_words() {
    cat <<'EOF'
de	Rückgängig	Undo steps forward, bringing back the shape Back took away: Wiederherstellen
fr	\bAnnuler\b	Undo steps forward, bringing back the shape Back took away: Rétablir
es	Deshacer	Undo steps forward, bringing back the shape Back took away: Rehacer
it	\bAnnulla\b	Undo steps forward, bringing back the shape Back took away: Ripristina
pt_BR	Desfazer	Undo steps forward, bringing back the shape Back took away: Refazer
es	figura	a shape is a forma everywhere
it	Tratteggiat	the hatch fills are tratteggi; the Dash pen is Trattini, as in Trattini corti
pt_BR	Escolha um	window titles are in the infinitive: Escolher um arquivo
fr	en arrière et en avant	stepping back and forward is reculer et avancer
EOF
}

# consistency DIR LANGUAGE: one line per text of the catalog that breaks the
# rules above, or the French spacing around : ; ! ? « ».
consistency() {
    translations "$1/$2.po" >"$scratch/translations"
    alike_texts >"$scratch/alike"
    kept_out_words >"$scratch/kept-out"
    perl -CSDA -e '
        my ($language, $translations, $alike, $keptOut) = @ARGV;
        sub lines { open(my $in, "<:encoding(UTF-8)", $_[0]) or die "$_[0]: $!"; map { chomp; [split /\t/, $_, 3] } <$in> }
        my %t = map { $_->[0] => $_->[1] } lines($translations);
        for (lines($alike)) {
            my ($rule, $first, $second) = @$_;
            my ($a, $b) = ($t{$first}, $t{$second});
            next unless defined $a && defined $b;
            next if $rule eq "same" ? lcfirst($a) eq lcfirst($b) : index(lc $b, lc $a) >= 0;
            s/^\|// for $first, $second;
            my $how = $rule eq "same" ? "reads unlike" : "does not hold";
            print "  \"$second\" ($b) $how \"$first\" ($a)\n";
        }
        for (lines($keptOut)) {
            my ($in, $word, $why) = @$_;
            next unless $in eq $language;
            (my $shown = $word) =~ s/\\b//g;
            print "  uses \"$shown\" ($why): $_\n" for grep { /$word/i } sort values %t;
        }
        exit 0 unless $language eq "fr";
        # A space that may break, or none, where French wants a non-breaking one
        # (U+00A0 or the narrow U+202F): before : ! ? ; and », after «.
        for (sort values %t) {
            print "  no non-breaking space at \"$1\": $_\n"
                if /((?:\S|\s(?<![\x{a0}\x{202f}]))(?:[:!?](?=\s|\\n|$)|;(?=\s)|\x{bb})|\x{ab}(?![\x{a0}\x{202f}]))/;
        }
    ' "$2" "$scratch/translations" "$scratch/alike" "$scratch/kept-out"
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
        report=$(consistency "$dir" "$language")
        [ -z "$report" ] || fail "$language.po reads unlike itself:"$'\n'"$report"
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
# set_translation FILE TEXT TRANSLATION: the copy's FILE translates TEXT so.
set_translation() {
    sed -i "/^msgid \"$2\"\$/{n;s/.*/msgstr \"$3\"/}" "$scratch/copy/$1"
}
expect_fault "a tooltip that reads unlike its menu item" \
    '"Save to file" (Datei ablegen) does not hold "Save" (Speichern)' \
    set_translation de.po "Save to file" "Datei ablegen"
expect_fault "a control that reads unlike the field it sets" \
    '"pen width" (grosor) reads unlike "Pen width" (Grosor del trazo)' \
    set_translation es.po "pen width" "grosor"
expect_fault "a word the catalog keeps out" 'it.po reads unlike itself:'$'\n''  uses "Annulla"' \
    set_translation it.po "Undo" "Annulla"
expect_fault "a French colon after a space that may break" \
    'no non-breaking space at " :": Enregistré dans : %s' \
    set_translation fr.po "Saved to: %s" "Enregistré dans : %s"
expect_fault "French quotation marks without spaces" 'no non-breaking space at "«": option' \
    set_translation fr.po "unknown option '%s'" "option inconnue «%s»"
[ "$selftest_failures" -eq 0 ] || exit 1
echo "the check finds untranslated, fuzzy, malformed, unlisted, missing and obsolete texts," \
    "references to lines, texts that read unlike each other, kept-out words and French spacing"

# --- The catalogs themselves ---------------------------------------------
if ! check "$root/po" "$scratch/made.pot"; then
    echo "the catalogs need work (see above)" >&2
    exit 1
fi
echo "all catalogs complete: $(grep -v '^#' "$root/po/LINGUAS" | sed '/^$/d' | tr '\n' ' ')"
