// Main window lifecycle and the table that routes every event to its handler.
#include "frame/OmbrelFrm.h"

#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>

#include "about/About1Frm.h"
#include "frame/Recovery.h"
#include "platform/DesktopClipboard.h"
#include "platform/Translation.h"
#include "platform/WorkerPool.h"

// Starts and ends the main window and connects its commands, mouse motion and scale changes to
// member functions. The constructor builds the controls, and from then on the event table decides
// which handler runs. Closing goes one way: the exit command raises a close event, its handler has
// the drawing kept for recovery and queues the window's deletion, and the destructor later takes
// things apart in a fixed order. The counters below are static, so they belong to the class rather
// than to one window.
int OmbrelFrm::select = -1;
int OmbrelFrm::arrSize = 0;
// Index of the last shape in arrObj, not a count: -1 means an empty drawing, and three shapes give
// 2. Loops over the drawing therefore run while i <= itemsCount.
int OmbrelFrm::itemsCount = -1;
int OmbrelFrm::backCount = 0;
// Index of the shape held by the edit tool during a drag, -1 when none is. On release editStep
// moves it to lastSelObj and sets it back to -1.
int OmbrelFrm::selObj = -1;
// Set when a new shape is begun as well as when a grabbed one is let go.
int OmbrelFrm::lastSelObj = -1;

// A menu item and its toolbar button have different ids, so a command offered in both places needs
// two entries naming the same handler.
wxBEGIN_EVENT_TABLE(OmbrelFrm, wxFrame)
    EVT_CLOSE(OmbrelFrm::OnClose)
    EVT_ACTIVATE(OmbrelFrm::OmbrelFrmActivate)
    EVT_MOTION(OmbrelFrm::OmbrelFrmMouseMotion)
    EVT_DPI_CHANGED(OmbrelFrm::displayScaleChanged)
    EVT_MENU(ID_MNU_NEW_1006, OmbrelFrm::WxToolButton1Click)
    EVT_MENU(ID_TOOL_NEW_1029, OmbrelFrm::WxToolButton1Click)
    EVT_MENU(ID_MNU_OPEN_1086, OmbrelFrm::OpenBtnClick)
    EVT_MENU_RANGE(ID_MNU_RECOVERITEM_1090, ID_MNU_RECOVERITEM_LAST_1099,
                   OmbrelFrm::RecoverItemClick)
    EVT_MENU(ID_MNU_SAVE_1007, OmbrelFrm::SaveBtnClick)
    EVT_MENU(ID_TOOL_SAVE_1030, OmbrelFrm::SaveBtnClick)
    EVT_MENU(ID_MNU_PRINT_1089, OmbrelFrm::PrintBtnClick)
    EVT_MENU(ID_MNU_EXIT_1008, OmbrelFrm::CloseBtnClick)
    EVT_MENU(ID_TOOL_CLOSE_1032, OmbrelFrm::CloseBtnClick)
    EVT_MENU(ID_MNU_BACK_1084, OmbrelFrm::WxToolButton4Click1)
    EVT_MENU(ID_TOOL_BACK_1036, OmbrelFrm::WxToolButton4Click1)
    EVT_MENU(ID_MNU_UNDO_1085, OmbrelFrm::WxToolButton3Click)
    EVT_MENU(ID_TOOL_UNDO_1038, OmbrelFrm::WxToolButton3Click)
    EVT_MENU(ID_MNU_COPYPICTURE_1087, OmbrelFrm::CopyPictureClick)
    EVT_MENU(ID_MNU_LINE_1016, OmbrelFrm::WxToolButton5Click)
    EVT_MENU(ID_TOOL_LINE_1040, OmbrelFrm::WxToolButton5Click)
    EVT_MENU(ID_MNU_RECTANGLE_1017, OmbrelFrm::WxToolButton6Click)
    EVT_MENU(ID_TOOL_RECTANGLE_1043, OmbrelFrm::WxToolButton6Click)
    EVT_MENU(ID_MNU_CIRCLE_1018, OmbrelFrm::WxToolButton7Click)
    EVT_MENU(ID_TOOL_CIRCLE_1044, OmbrelFrm::WxToolButton7Click)
    EVT_MENU(ID_MNU_POLYLINE_1019, OmbrelFrm::WxToolButton8Click)
    EVT_MENU(ID_TOOL_PEN_1045, OmbrelFrm::WxToolButton8Click)
    EVT_MENU(ID_MNU_ROUNDRECTANGLE_1071, OmbrelFrm::RoundBtnClick)
    EVT_MENU(ID_TOOL_ROUNDRECTANGLE_1042, OmbrelFrm::RoundBtnClick)
    EVT_MENU(ID_MNU_ELLIPSA_1072, OmbrelFrm::DotMenu)
    EVT_TOGGLEBUTTON(ID_WXTOGGLEBUTTON1_1047, OmbrelFrm::WxToggleButton1Click)
    EVT_MENU(ID_MNU_SETFOREGROUND_1010, OmbrelFrm::setForegroundClick)
    EVT_MENU(ID_TOOL_BACKGROUND_1053, OmbrelFrm::setForegroundClick)
    EVT_MENU(ID_MNU_SETBACKGROUND_1011, OmbrelFrm::setBackgroundClick)
    EVT_MENU(ID_TOOL_FOREGROUND_1058, OmbrelFrm::setBackgroundClick)
    EVT_SPINCTRL(ID_PENWIDTH_1050, OmbrelFrm::penWidthUpdated)
    EVT_SPINCTRL(ID_ROUNDSPIN_1061, OmbrelFrm::RoundSpinUpdated)
    EVT_MENU(ID_MNU_SOLID_1013, OmbrelFrm::SolidMenu)
    EVT_MENU(ID_MNU_DOT_1062, OmbrelFrm::DotMenu1)
    EVT_MENU(ID_MNU_SHORTDASH_1063, OmbrelFrm::SDMenu)
    EVT_MENU(ID_MNU_DASH_1064, OmbrelFrm::DMenu)
    EVT_MENU(ID_MNU_LONGDASH_1065, OmbrelFrm::LDMenu)
    EVT_MENU(ID_MNU_DOTDASH_1066, OmbrelFrm::DDMenu)
    EVT_MENU(ID_MNU_STIPPLE_1067, OmbrelFrm::STMenu)
    EVT_MENU(ID_MNU_CROSSHATCH_1068, OmbrelFrm::CHMenu)
    EVT_MENU(ID_MNU_HORIZONTALHATCH_1069, OmbrelFrm::HHMenu)
    EVT_MENU(ID_MNU_VERTICALHATCH_1070, OmbrelFrm::VHMenu)
    EVT_MENU(ID_MNU_FILLSOLID_1077, OmbrelFrm::BgSolid)
    EVT_MENU(ID_MNU_FILLTRANSPARENT_1078, OmbrelFrm::BgTrans)
    EVT_MENU(ID_MNU_FILLSTIPPLE_1079, OmbrelFrm::BgStip)
    EVT_MENU(ID_MNU_FILLCROSSHATCH_1080, OmbrelFrm::BgCH)
    EVT_MENU(ID_MNU_FILLHORIZONTALHATCH_1081, OmbrelFrm::BgHH)
    EVT_MENU(ID_MNU_FILLVERTICALHATCH_1082, OmbrelFrm::BgVH)
    EVT_MENU(ID_MNU_ABOUTOMBREL_1005, OmbrelFrm::ShowAbout)
wxEND_EVENT_TABLE()

OmbrelFrm::OmbrelFrm(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style) {
    // The raw pointers, nowDraw and tool have no initial values of their own, so they must be set
    // before any handler reads them.
    CreateGUIControls();
}

OmbrelFrm::~OmbrelFrm() {
    // Child windows still exist here: wxWidgets destroys them in the base class destructor, after
    // this body.
    stopWatchingCanvas();
    // The last copy is written before the window goes.
    recovery.reset();
    // arrObj and arrBack hold raw pointers, so destroying them frees the arrays but not the
    // shapes, which need a step of their own.
    releaseStore();
    // The dialogs are ours; gone with the window, they cannot keep the program alive.
    delete svDialog;
    delete opDialog;
    delete dgFgcol;
    delete dgBgcol;
}

// The window goes at the next idle time. A close asked for by assistive
// technology comes with no event from the window system that would bring
// idle time on, so ask for it. Closing the window ends the program.
void OmbrelFrm::OnClose(wxCloseEvent&) {
    leaveClipboardToTheEnd();
    keepReplacedDrawing();
    // For a frame this only queues the deletion, so the members are still valid when it returns.
    Destroy();
    wxWakeUpIdle();
}

void OmbrelFrm::CloseBtnClick(wxCommandEvent&) {
    // False lets a close handler refuse, but OnClose never vetoes, so the window closes all the
    // same.
    Close(false);
}

// Handled and not passed on: focus is not handed back to a control on activation.
void OmbrelFrm::OmbrelFrmActivate(wxActivateEvent&) {}

void OmbrelFrm::ShowAbout(wxCommandEvent&) {
    // No pointer is kept, so the window has to delete itself when closed, as wxWidgets frames do
    // by default. Each call makes another one.
    AboutFrm* about = new AboutFrm(nullptr, ID_ABOUTFRM, _("About Ombrel"), wxDefaultPosition,
                                   wxDefaultSize, aboutWindowStyle);
    about->Show(true);
}
