// The user's language: the C library's locale, which GTK's own texts (file
// and colour choosers) follow, and the translations of the program's texts
// and of the toolkit's own (buttons such as "Cancel").
#pragma once

#include <vector>
#include <wx/string.h>

// The language of the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), with
// the catalogs found first in these folders, each laid out as share/locale
// (<folder>/<language>/LC_MESSAGES/ombrel.mo), then in the toolkit's own place.
// A language without a catalog, C and English leave every text English; a
// locale the system does not have leaves the C library's locale as it was.
void useLanguageOfEnvironment(const std::vector<wxString>& catalogFolders);

// The same for one locale ("de_DE.UTF-8", "pt_BR.UTF-8"), whatever the
// environment says; its language ("de_DE", falling back to "de") picks the
// catalogs.
void useLocale(const wxString& localeName, const std::vector<wxString>& catalogFolders);

// Where an installed program's catalogs are: share/locale beside the folder
// that holds the program (<prefix>/bin/ombrel: <prefix>/share/locale).
wxString installedCatalogFolder(const wxString& executablePath);
