// The program's own texts in the user's language. They come from the
// program's catalog alone: a text it lacks stays English rather than taking
// the toolkit's translation of the same word, which may mean something else.
// po/update-pot.sh collects the texts marked with these two.
#pragma once

#include <wx/translation.h>

// A text of the program's own.
#define _(text) wxGetTranslation((text), "ombrel")
// The same where one English word means two things: `context` tells which.
#define C_(context, text) wxGetTranslation((text), "ombrel", (context))
// A text with a number, in the form the language gives that number.
#define P_(singular, plural, n) wxGetTranslation((singular), (plural), (n), "ombrel")
