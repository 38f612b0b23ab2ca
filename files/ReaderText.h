// The reader's problem sentences in the user's language. They come from the
// program's catalog, as the window's texts do; shapes/ does not lean on
// platform/, so it marks them with its own `_` (the same words as
// platform/Translation.h), which po/update-pot.sh collects with the others.
// Only .cpp files include this header, so the two never meet.
#pragma once

#include <string>
#include <wx/string.h>
#include <wx/translation.h>

// A text of the program's own.
#define _(text) wxGetTranslation((text), "ombrel")
// A text to translate later, where it is only named (a field's name).
#define N_(text) (text)

// A whole problem sentence in UTF-8.
inline std::string problemSentence(const wxString& sentence) {
    return sentence.utf8_string();
}

// A part of a sentence, which may come from the file itself: bytes that are
// not UTF-8 are shown as '?' rather than lost.
inline wxString sentencePart(const std::string& utf8) {
    const wxString part = wxString::FromUTF8(utf8);
    if (!part.empty() || utf8.empty())
        return part;
    std::string shown(utf8);
    for (char& c : shown)
        if (c < ' ' || c > '~')
            c = '?';
    return wxString::FromAscii(shown.c_str());
}

// A problem sentence in UTF-8: the translated `format`, its %s filled with
// `parts`, which are UTF-8 too.
template <class... Parts>
std::string problemSentence(const wxString& format, const Parts&... parts) {
    return wxString::Format(format, sentencePart(std::string(parts))...).utf8_string();
}
