#include "app/OmbrelApp.h"

#include "frame/OmbrelFrm.h"

// In a release build (NDEBUG) this also switches the toolkit's assertion
// checks off, so a user never sees an assertion dialog.
wxIMPLEMENT_APP(OmbrelFrmApp);

bool OmbrelFrmApp::OnInit() {
    const wxString title = "Ombrel";
    OmbrelFrm* frame = new OmbrelFrm(nullptr, ID_OMBRELFRM, title, wxDefaultPosition, wxDefaultSize,
                                     ombrelWindowStyle);
    SetTopWindow(frame);
    frame->Show(true);
    return true;
}
