// Main window lifecycle and the table that routes every event to its handler.
#include "frame/OmbrelFrm.h"

#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>

#include "about/About1Frm.h"

int OmbrelFrm::select = -1;
int OmbrelFrm::arrSize = 0;
int OmbrelFrm::itemsCount = -1;
int OmbrelFrm::backCount = 0;
int OmbrelFrm::selObj = -1;
int OmbrelFrm::lastSelObj = -1;

// clang-format off
wxBEGIN_EVENT_TABLE(OmbrelFrm, wxFrame)
    EVT_CLOSE(OmbrelFrm::OnClose)
    EVT_ACTIVATE(OmbrelFrm::OmbrelFrmActivate)
    EVT_MOTION(OmbrelFrm::OmbrelFrmMouseMotion)
    EVT_DPI_CHANGED(OmbrelFrm::displayScaleChanged)
    EVT_MENU(1006, OmbrelFrm::WxToolButton1Click)
    EVT_MENU(1029, OmbrelFrm::WxToolButton1Click)
    EVT_MENU(1007, OmbrelFrm::SaveBtnClick)
    EVT_MENU(1030, OmbrelFrm::SaveBtnClick)
    EVT_MENU(1008, OmbrelFrm::CloseBtnClick)
    EVT_MENU(1032, OmbrelFrm::CloseBtnClick)
    EVT_MENU(1084, OmbrelFrm::WxToolButton4Click1)
    EVT_MENU(1036, OmbrelFrm::WxToolButton4Click1)
    EVT_MENU(1085, OmbrelFrm::WxToolButton3Click)
    EVT_MENU(1038, OmbrelFrm::WxToolButton3Click)
    EVT_MENU(1016, OmbrelFrm::WxToolButton5Click)
    EVT_MENU(1040, OmbrelFrm::WxToolButton5Click)
    EVT_MENU(1017, OmbrelFrm::WxToolButton6Click)
    EVT_MENU(1043, OmbrelFrm::WxToolButton6Click)
    EVT_MENU(1018, OmbrelFrm::WxToolButton7Click)
    EVT_MENU(1044, OmbrelFrm::WxToolButton7Click)
    EVT_MENU(1019, OmbrelFrm::WxToolButton8Click)
    EVT_MENU(1045, OmbrelFrm::WxToolButton8Click)
    EVT_MENU(1071, OmbrelFrm::RoundBtnClick)
    EVT_MENU(1042, OmbrelFrm::RoundBtnClick)
    EVT_MENU(1072, OmbrelFrm::DotMenu)
    EVT_TOGGLEBUTTON(1047, OmbrelFrm::WxToggleButton1Click)
    EVT_MENU(1010, OmbrelFrm::setForegroundClick)
    EVT_MENU(1053, OmbrelFrm::setForegroundClick)
    EVT_MENU(1011, OmbrelFrm::setBackgroundClick)
    EVT_MENU(1058, OmbrelFrm::setBackgroundClick)
    EVT_SPINCTRL(1050, OmbrelFrm::penWidthUpdated)
    EVT_SPINCTRL(1061, OmbrelFrm::RoundSpinUpdated)
    EVT_MENU(1013, OmbrelFrm::SolidMenu)
    EVT_MENU(1062, OmbrelFrm::DotMenu1)
    EVT_MENU(1063, OmbrelFrm::SDMenu)
    EVT_MENU(1064, OmbrelFrm::DMenu)
    EVT_MENU(1065, OmbrelFrm::LDMenu)
    EVT_MENU(1066, OmbrelFrm::DDMenu)
    EVT_MENU(1067, OmbrelFrm::STMenu)
    EVT_MENU(1068, OmbrelFrm::CHMenu)
    EVT_MENU(1069, OmbrelFrm::HHMenu)
    EVT_MENU(1070, OmbrelFrm::VHMenu)
    EVT_MENU(1077, OmbrelFrm::BgSolid)
    EVT_MENU(1078, OmbrelFrm::BgTrans)
    EVT_MENU(1079, OmbrelFrm::BgStip)
    EVT_MENU(1080, OmbrelFrm::BgCH)
    EVT_MENU(1081, OmbrelFrm::BgHH)
    EVT_MENU(1082, OmbrelFrm::BgVH)
    EVT_MENU(1005, OmbrelFrm::ShowAbout)
wxEND_EVENT_TABLE()
    // clang-format on

    OmbrelFrm::OmbrelFrm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
    CreateGUIControls();
}

OmbrelFrm::~OmbrelFrm() {
    releaseStore();
    // The dialogs are ours; gone with the window, they cannot keep the program alive.
    delete svDialog;
    delete dgFgcol;
    delete dgBgcol;
}

// The window goes at the next idle time. A close asked for by assistive
// technology comes with no event from the window system that would bring
// idle time on, so ask for it.
void OmbrelFrm::OnClose(wxCloseEvent&) {
    Destroy();
    wxWakeUpIdle();
}

void OmbrelFrm::CloseBtnClick(wxCommandEvent&) {
    Close(false);
}

// Handled and not passed on: focus is not handed back to a control on activation.
void OmbrelFrm::OmbrelFrmActivate(wxActivateEvent&) {}

void OmbrelFrm::ShowAbout(wxCommandEvent&) {
    AboutFrm* about =
        new AboutFrm(nullptr, 1, "About Ombrel", wxDefaultPosition, wxDefaultSize, 0x20001C00);
    about->Show(true);
}
