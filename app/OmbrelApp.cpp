#include "app/OmbrelApp.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "frame/OmbrelFrm.h"
#include "platform/Language.h"

// In a release build (NDEBUG) this also switches the toolkit's assertion
// checks off, so a user never sees an assertion dialog.
wxIMPLEMENT_APP(OmbrelFrmApp);

namespace {

bool sameFolder(const wxString& a, const wxString& b) {
    wxFileName first = wxFileName::DirName(a), second = wxFileName::DirName(b);
    first.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_SHORTCUT);
    second.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_SHORTCUT);
    return first.GetPath() == second.GetPath();
}

// The catalogs beside the installed program, and, for the program run where
// it was built, those the build made.
std::vector<wxString> catalogFolders() {
    const wxString program = wxStandardPaths::Get().GetExecutablePath();
    std::vector<wxString> folders{installedCatalogFolder(program)};
    if (sameFolder(wxFileName(program).GetPath(), OMBREL_BUILD_PROGRAM_DIR))
        folders.insert(folders.begin(), OMBREL_BUILD_CATALOG_DIR);
    return folders;
}

} // namespace

bool OmbrelFrmApp::OnInit() {
    useLanguageOfEnvironment(catalogFolders());
    const wxString title = "Ombrel";
    OmbrelFrm* frame = new OmbrelFrm(nullptr, ID_OMBRELFRM, title, wxDefaultPosition, wxDefaultSize,
                                     ombrelWindowStyle);
    SetTopWindow(frame);
    frame->Show(true);
    return true;
}
