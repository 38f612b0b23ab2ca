// The program's own texts in the user's language, for every folder that has
// any. They come from the program's catalog alone: a text it lacks stays
// English rather than taking the toolkit's translation of the same word,
// which may mean something else. The catalog's name, OMBREL_TEXT_DOMAIN, is
// given by the build (CMakeLists.txt), which names the compiled catalogs
// after it too. po/update-pot.sh collects the texts marked with these three.
#pragma once

#include <wx/translation.h>

#ifndef OMBREL_TEXT_DOMAIN
#error "OMBREL_TEXT_DOMAIN names the program's catalog; the build defines it"
#endif

// A text of the program's own.
#define _(text) wxGetTranslation((text), OMBREL_TEXT_DOMAIN)
// The same where one English word means two things: `context` tells which.
#define C_(context, text) wxGetTranslation((text), OMBREL_TEXT_DOMAIN, (context))
// A text to translate later, where it is only named (a table's label, a
// field's name).
#define N_(text) (text)
// A text with a number, in the form the language gives that number.
#define P_(singular, plural, n) wxGetTranslation((singular), (plural), (n), OMBREL_TEXT_DOMAIN)
