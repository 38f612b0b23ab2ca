#include "platform/Language.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/utils.h>

namespace {

// The folders given so far, in order: the toolkit's lookup list only grows.
std::vector<wxString>& givenFolders() {
    static std::vector<wxString> given;
    return given;
}

// A folder goes in once.
void lookInFolders(const std::vector<wxString>& folders) {
    std::vector<wxString>& given = givenFolders();
    for (const wxString& folder : folders)
        if (!folder.empty() && std::find(given.begin(), given.end(), folder) == given.end()) {
            given.push_back(folder);
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
        }
}

// The program's catalog and the toolkit's for `language`; none for English,
// the language of the program's own texts.
void loadCatalogs(const wxString& language) {
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations); // owns it, and drops the one before
    if (language.empty())
        return;
    translations->SetLanguage(language);
    translations->AddStdCatalog();
    translations->AddCatalog(OMBREL_TEXT_DOMAIN);
}

bool isCLocale(const std::string& name) {
    return name == "C" || name == "POSIX";
}

std::string messagesLocale() {
    const char* name = std::setlocale(LC_MESSAGES, nullptr);
    return name ? name : "C";
}

// The languages the C library looks up messages in, in order (GNU gettext's
// rule, which GTK's own texts follow): the entries of LANGUAGE, unless the
// messages locale is C or POSIX; else that locale alone. None: untranslated.
std::vector<std::string> languagesAsked() {
    const std::string locale = messagesLocale();
    if (isCLocale(locale))
        return {};
    const char* list = std::getenv("LANGUAGE");
    if (!list || !*list)
        return {locale};
    std::vector<std::string> entries;
    std::string entry;
    for (const char* c = list;; ++c) {
        if (*c == ':' || *c == '\0') {
            if (!entry.empty())
                entries.push_back(entry);
            entry.clear();
            if (*c == '\0')
                return entries;
        } else {
            entry += *c;
        }
    }
}

// "de_DE.UTF-8@euro" -> "de_DE".
wxString languageOf(const std::string& entry) {
    return wxString::FromUTF8(entry.substr(0, entry.find_first_of(".@")));
}

// The folders the toolkit's loader reads catalogs from: those the program gave
// it, then its resources folder, share/locale under the program's prefix,
// LC_PATH and share/locale under the toolkit's own prefix.
std::vector<wxString> catalogSearchFolders() {
    std::vector<wxString> folders = givenFolders();
    const wxStandardPaths& paths = wxStandardPaths::Get();
    folders.push_back(paths.GetResourcesDir());
    folders.push_back(paths.GetInstallPrefix() + "/share/locale");
    if (const char* lcPath = std::getenv("LC_PATH"))
        folders.push_back(lcPath);
    folders.push_back(wxGetInstallPrefix() + "/share/locale");
    return folders;
}

// Whether the program's catalog for `language` lies where the toolkit's loader
// finds it: <folder>/<language>/LC_MESSAGES/ombrel.mo or
// <folder>/<language>/ombrel.mo. Only the languages asked for are looked up:
// listing every language folder of the system means over a thousand paths
// looked at, at each start.
bool hasCatalogIn(const std::vector<wxString>& folders, const wxString& language) {
    if (language.empty() || language.StartsWith(".") || language.Contains("/"))
        return false; // the loader lists folders: no name of one
    for (const wxString& folder : folders) {
        const wxString languageFolder = folder + "/" + language;
        if (!folder.empty() &&
            (wxFileName(languageFolder + "/LC_MESSAGES", OMBREL_TEXT_DOMAIN, "mo").FileExists() ||
             wxFileName(languageFolder, OMBREL_TEXT_DOMAIN, "mo").FileExists()))
            return true;
    }
    return false;
}

// A catalog for the language or, as the toolkit falls back, for its base
// ("pt" for "pt_BR").
bool hasCatalog(const std::vector<wxString>& folders, const wxString& language) {
    return hasCatalogIn(folders, language) || hasCatalogIn(folders, language.BeforeFirst('_'));
}

// The entry of `asked` the program speaks: the first one with a catalog of the
// program, or none (English) when English, C or POSIX comes first or none has
// one. Its language, or empty.
struct Spoken {
    std::string entry;
    wxString language;
};
Spoken languageSpoken(const std::vector<std::string>& asked) {
    const std::vector<wxString> folders = catalogSearchFolders();
    for (const std::string& entry : asked) {
        const wxString language = languageOf(entry);
        if (isCLocale(entry) || language == "en" || language.StartsWith("en_"))
            return {entry, ""};
        if (hasCatalog(folders, language))
            return {entry, language};
    }
    return {"C", ""};
}

// Makes the C library, and with it GTK's own texts and the system's error
// messages, look up the language the program speaks and no other: a language
// asked for first that has no catalog of the program's would otherwise give
// GTK's dialogs another language than the window's.
void askTheCLibraryFor(const std::string& entry) {
    if (isCLocale(messagesLocale()))
        return; // LANGUAGE is not read then: untranslated, as the program
    setenv("LANGUAGE", entry.c_str(), 1);
    // Setting the locale again makes the C library forget the translations it
    // looked up before.
    const std::string locale = messagesLocale();
    std::setlocale(LC_MESSAGES, locale.c_str());
}

} // namespace

void useLanguageOfEnvironment(const std::vector<wxString>& catalogFolders) {
    // The toolkit keeps GTK from setting the locale at start; without it GTK's
    // own texts stay English. A locale the system lacks leaves the C locale,
    // and that is no error to show.
    wxLogNull quiet;
    std::setlocale(LC_ALL, "");
    lookInFolders(catalogFolders);
    const Spoken spoken = languageSpoken(languagesAsked());
    askTheCLibraryFor(spoken.entry);
    loadCatalogs(spoken.language);
}

void useLocale(const wxString& localeName, const std::vector<wxString>& catalogFolders) {
    wxLogNull quiet;
    std::setlocale(LC_ALL, localeName.utf8_str());
    lookInFolders(catalogFolders);
    loadCatalogs(localeName.BeforeFirst('.'));
}

wxString installedCatalogFolder(const wxString& executablePath) {
    wxFileName folder(executablePath);
    folder.SetFullName("");
    folder.RemoveLastDir();
    folder.AppendDir("share");
    folder.AppendDir("locale");
    return folder.GetPath();
}
