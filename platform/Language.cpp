#include "platform/Language.h"

#include <clocale>
#include <set>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

namespace {

// The lookup list is the toolkit's and only grows; a folder goes in once.
void lookInFolders(const std::vector<wxString>& folders) {
    static std::set<wxString> known;
    for (const wxString& folder : folders)
        if (!folder.empty() && known.insert(folder).second)
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
}

// The program's catalog and the toolkit's, for `language` or, when it is
// empty, for the languages the environment prefers.
void loadCatalogs(const wxString& language) {
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations); // owns it, and drops the one before
    if (!language.empty())
        translations->SetLanguage(language);
    translations->AddStdCatalog();
    translations->AddCatalog(OMBREL_TEXT_DOMAIN);
}

} // namespace

void useLanguageOfEnvironment(const std::vector<wxString>& catalogFolders) {
    // The toolkit keeps GTK from setting the locale at start; without it GTK's
    // own texts stay English. A locale the system lacks is no error to show.
    wxLogNull quiet;
    wxUILocale::UseDefault();
    lookInFolders(catalogFolders);
    loadCatalogs("");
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
