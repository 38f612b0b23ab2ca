// The About window: program name, version, build, date and credits.
#pragma once

#include <wx/frame.h>

#include "about/AboutIds.h"

// The class holds only pointers to these, so declarations are enough; code that uses the controls
// must include their headers.
class wxGenericStaticBitmap;
class wxStaticText;
class wxButton;

// Create it with new: closing ends in Destroy(), which deletes the frame.
class AboutFrm : public wxFrame {
public:
    AboutFrm(wxWindow* parent, wxWindowID id = ID_ABOUTFRM, const wxString& title = "About Ombrel",
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = aboutWindowStyle);

    // The controls are children of the frame, which deletes them with itself; do not delete them
    // or keep these pointers longer.
    wxGenericStaticBitmap* WxStaticBitmap1;
    wxStaticText* WxStaticText7;
    wxStaticText* WxStaticText6;
    wxStaticText* WxStaticText5;
    wxStaticText* WxStaticText4;
    wxStaticText* WxStaticText3;
    wxStaticText* WxStaticText2;
    wxStaticText* WxStaticText1;
    wxButton* WxButton1;

    void OnClose(wxCloseEvent& event);
    void WxButton1Click(wxCommandEvent& event);

private:
    void CreateGUIControls();
    wxStaticText* addText(wxWindowID id, const wxString& text, wxPoint pos, bool bold = false);

    wxDECLARE_EVENT_TABLE();
};
