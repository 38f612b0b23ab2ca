/*
 * Builds a small window of labels, a picture and a button, and takes it down again. The
 * constructor creates every control, so the window is complete when it returns. The button
 * destroys nothing itself: it calls Close, which sends a close event to OnClose, so the button and
 * the title bar end on the same path.
 */
#include "about/About1Frm.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/font.h>
#include <wx/generic/statbmpg.h>
#include <wx/stattext.h>

#include "accessibility/Accessibility.h"
#include "platform/Translation.h"
#include "platform/WindowPlacement.h"
#include "resources/Icons.h"

namespace {

wxFont aboutFont(bool bold) {
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                  bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false, "Tahoma");
}

} // namespace

wxBEGIN_EVENT_TABLE(AboutFrm, wxFrame)
    EVT_CLOSE(AboutFrm::OnClose)
    EVT_BUTTON(ID_WXBUTTON1_1001, AboutFrm::WxButton1Click)
wxEND_EVENT_TABLE()

AboutFrm::AboutFrm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
    CreateGUIControls();
}

wxStaticText* AboutFrm::addText(wxWindowID id, const wxString& text, wxPoint pos, bool bold) {
    auto* label = new wxStaticText(this, id, text, pos, wxDefaultSize, 0);
    label->SetFont(aboutFont(bold));
    return label;
}

void AboutFrm::CreateGUIControls() {
    // Replaces the title given to the constructor with the translated one.
    SetTitle(_("About Ombrel"));
    SetIcon(wxNullIcon);
    placeAndCentre(this, wxRect(8, 8, 320, 207));

    // The toolkit paints this generic control itself, so its name and image role are set by hand
    // below.
    WxStaticBitmap1 =
        new wxGenericStaticBitmap(this, ID_WXSTATICBITMAP1_1009, iconBundle(Icon::Palette),
                                  wxPoint(17, 27), wxSize(32, 32), 0);
    WxStaticBitmap1->SetFont(aboutFont(false));
    WxStaticBitmap1->Enable(false);
    accessibility::setName(WxStaticBitmap1, _("Ombrel's palette"));
    accessibility::setRole(WxStaticBitmap1, accessibility::Role::Image);

    WxStaticText7 = addText(ID_WXSTATICTEXT7_1008, "https://ombrel.example.org", wxPoint(10, 116));
    WxStaticText6 = addText(ID_WXSTATICTEXT6_1007, _("Build: 117"), wxPoint(77, 42));
    WxStaticText5 =
        addText(ID_WXSTATICTEXT5_1006, _("The Ombrel team, ombrel@example.org"), wxPoint(10, 97));
    WxStaticText4 =
        addText(ID_WXSTATICTEXT4_1005, _("Made in 2009 as a drawing exercise"), wxPoint(10, 80));
    WxStaticText3 = addText(ID_WXSTATICTEXT3_1004, _("Date: 18.1.2009"), wxPoint(76, 59));
    WxStaticText2 = addText(ID_WXSTATICTEXT2_1003, _("Version: 1.0"), wxPoint(76, 24));
    // The one bold label; the program's name is not passed through _(), so it stays the same in
    // every language.
    WxStaticText1 = addText(ID_WXSTATICTEXT1_1002, "Ombrel", wxPoint(11, 7), true);

    // Places are fixed, with no sizer: this button ends at 231 + 75 = 306 across and 145 + 25 =
    // 170 down, and a longer translation moves no neighbour out of its way.
    WxButton1 = new wxButton(this, ID_WXBUTTON1_1001, _("Close"), wxPoint(231, 145), wxSize(75, 25),
                             0, wxDefaultValidator, "WxButton1");
    WxButton1->SetFont(aboutFont(false));
    accessibility::setName(WxButton1, WxButton1->GetLabel());
}

// Gone at the next idle time, which a close by assistive technology (no event
// from the window system) would not bring on by itself.
void AboutFrm::OnClose(wxCloseEvent&) {
    Destroy();
    wxWakeUpIdle();
}

void AboutFrm::WxButton1Click(wxCommandEvent&) {
    // With false a handler may veto the close; OnClose never does, so the window goes.
    Close(false);
}
