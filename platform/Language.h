// The user's language: the C library's locale, which GTK's own texts (file
// and colour choosers) follow, and the translations of the program's texts
// and of the toolkit's own (buttons such as "Cancel").
#pragma once

#include <vector>
#include <wx/string.h>

// The language of the environment, by the C library's rule: the locale
// LC_ALL, LC_MESSAGES or LANG names (the first one set), and LANGUAGE's list of
// preferences unless that locale is C or POSIX. The first language asked for
// that the program has a catalog of is the language of the program's texts,
// of the toolkit's and of GTK's own (the C library is made to look up that one
// language); English, C or POSIX asked for first, or none with a catalog, make
// every text English. The catalogs are found first in these folders, each laid
// out as share/locale (<folder>/<language>/LC_MESSAGES/ombrel.mo), then in the
// toolkit's own place. A locale the system does not have leaves the C locale.
void useLanguageOfEnvironment(const std::vector<wxString>& catalogFolders);

// The same for one locale ("de_DE.UTF-8", "pt_BR.UTF-8"), whatever the
// environment says; its language ("de_DE", falling back to "de") picks the
// catalogs.
void useLocale(const wxString& localeName, const std::vector<wxString>& catalogFolders);

// Where an installed program's catalogs are: share/locale beside the folder
// that holds the program (<prefix>/bin/ombrel: <prefix>/share/locale).
wxString installedCatalogFolder(const wxString& executablePath);
