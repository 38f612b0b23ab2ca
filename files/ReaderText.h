// The reader's problem sentences in the user's language, marked with `_`
// and `N_` of platform/Translation.h as the window's texts are.
#pragma once

#include <string>
#include <wx/string.h>

#include "platform/Translation.h"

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
