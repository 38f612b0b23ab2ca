// The reader's problem sentences in the user's language, marked with `_`
// and `N_` of platform/Translation.h as the window's texts are.
#pragma once

#include <string>
#include <string_view>
#include <wx/string.h>

#include "platform/Translation.h"

// A whole problem sentence in UTF-8.
inline std::string problemSentence(const wxString& sentence) {
    return sentence.utf8_string();
}

// Whether the bytes are well-formed UTF-8: no overlong form, no surrogate,
// nothing past U+10FFFF.
bool isUtf8(std::string_view text);

// A part of a sentence, which may come from the file itself: bytes that are
// not UTF-8 are shown as '?' rather than lost. (The toolkit's own decoder
// lets code points past U+10FFFF through, and then refuses to encode them.)
inline wxString sentencePart(const std::string& utf8) {
    if (isUtf8(utf8))
        return wxString::FromUTF8(utf8);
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
