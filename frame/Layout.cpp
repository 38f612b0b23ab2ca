// Building the main window: drawing area, toolbar with its controls, status
// bar, dialogs and menus.
#include "frame/OmbrelFrm.h"

#include <optional>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>

#include "accessibility/Accessibility.h"
#include "files/Formats.h"
#include "frame/DrawingArea.h"
#include "frame/StatusLine.h"
#include "platform/FileChooser.h"
#include "platform/OnDemandDialogs.h"
#include "platform/Translation.h"
#include "platform/WindowPlacement.h"
#include "resources/Icons.h"

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

namespace {

struct ToolSpec {
    int id;
    wxString shortHelp;
    Icon icon;
};

void addTools(wxToolBar* bar, std::initializer_list<ToolSpec> tools) {
    for (const ToolSpec& t : tools)
        bar->AddTool(t.id, "", iconBundle(t.icon), t.shortHelp, wxITEM_NORMAL);
}

wxTextCtrl* addSwatch(wxToolBar* bar, int id, wxPoint pos, const char* name) {
    auto* swatch =
        new wxTextCtrl(bar, id, "", pos, wxSize(32, 22), wxTE_READONLY, wxDefaultValidator, name);
    swatch->SetBackgroundColour(*wxBLACK);
    bar->AddControl(swatch);
    return swatch;
}

wxSpinCtrl* addSpin(wxToolBar* bar, int id, const char* initial, wxPoint pos, int min, int max,
                    const wxString& tooltip) {
    auto* spin = new wxSpinCtrl(bar, id, initial, pos, wxSize(60, 22), wxSP_ARROW_KEYS, min, max,
                                std::atoi(initial), "wxSpinCtrl");
    spin->SetToolTip(tooltip);
    bar->AddControl(spin);
    return spin;
}

// A plain menu item, with the toolbar's picture for the same command where it has one.
struct MenuEntry {
    int id;
    wxString label;
    std::optional<Icon> icon;
};

wxMenu* makeMenu(std::initializer_list<MenuEntry> entries) {
    auto* menu = new wxMenu;
    for (const MenuEntry& e : entries) {
        auto* item = new wxMenuItem(menu, e.id, e.label, "", wxITEM_NORMAL);
        if (e.icon)
            item->SetBitmap(iconBundle(*e.icon));
        menu->Append(item);
    }
    return menu;
}

// GTK's default paddings make the toolbar's buttons, spin controls and
// swatches so wide that the last items drop into the overflow menu of an
// 800-pixel window; a tighter look for this toolbar keeps all of them visible.
// The toggle's label and the spin controls' digits grow with the desktop's
// font: GTK's fallback under a bare X server is Sans 10, but on Wayland GTK
// reads the desktop's own (GNOME: Cantarell 11, or more with large text).
// With these paddings and narrow separators the toolbar takes about 730
// pixels at 10 points and still fits 800 at 14.
//
// The look goes in before any control is made: it matches only the named
// toolbar, but a look added later makes GTK work out the style of every
// widget on the screen again.
void addCompactToolBarLook() {
#ifdef __WXGTK3__
    static GtkCssProvider* look = nullptr;
    if (!look) {
        look = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            look,
            "#ombrel-toolbar toolbutton > button { padding: 3px; }"
            "#ombrel-toolbar button { padding-left: 3px; padding-right: 3px; }"
            "#ombrel-toolbar spinbutton button {"
            "  padding-left: 1px; padding-right: 1px; min-width: 12px; }"
            "#ombrel-toolbar spinbutton entry, #ombrel-toolbar entry {"
            "  min-width: 0; padding-left: 3px; padding-right: 3px; }"
            "#ombrel-toolbar separator { margin: 0 3px 1px 2px; }",
            -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                                  GTK_STYLE_PROVIDER(look),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
#endif
}

// Named before its controls go in, so that they are styled once, with the look.
void nameForCompactLook(wxToolBar* bar) {
#ifdef __WXGTK3__
    gtk_widget_set_name(GTK_WIDGET(bar->GetHandle()), "ombrel-toolbar");
#else
    wxUnusedVar(bar);
#endif
}

void compactToolBar(std::initializer_list<wxSpinCtrl*> spins) {
#ifdef __WXGTK3__
    for (wxSpinCtrl* spin : spins) {
        gtk_entry_set_width_chars(GTK_ENTRY(spin->GetHandle()), 3);
        spin->SetSize(spin->GetBestSize());
    }
#else
    wxUnusedVar(spins);
#endif
}

} // namespace

void OmbrelFrm::CreateGUIControls() {
    addCompactToolBarLook();
    paintspace = new DrawingArea(this, ID_PAINTSPACE_1020, wxPoint(12, 77), wxSize(295, 253));

    createToolBar();

    SB = new StatusLine(this, ID_SB_1041, wxST_SIZEGRIP);
    SB->SetToolTip(_("Text"));

    dgFgcol = new OnDemandColourDialog(this);
    dgBgcol = new OnDemandColourDialog(this);

    createMenuBar();

    svDialog = new OnDemandFileDialog(
        this, _("Choose a file"), "untitled.bmp", pictureWildcard(), wxFD_SAVE,
        [](wxFileDialog* dialog) { renameOnFilterChoice(dialog, nameForFilter); });
    opDialog = new OnDemandFileDialog(this, _("Open a drawing"), "", drawingWildcard(),
                                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);

    SetStatusBar(SB);
    WxToolBar1->SetToolBitmapSize(wxSize(22, 22));
    WxToolBar1->SetToolSeparation(25);
    compactToolBar({penWidth, RoundSpin});
    WxToolBar1->Realize();
    SetToolBar(WxToolBar1);

    SetTitle("Ombrel 1.0");
    SetIcon(wxNullIcon);
    placeAndCentre(this, wxRect(8, 5, 800, 600));

    initStore();
    WxToolBar1->EnableTool(ID_TOOL_BACK_1036, false);
    WxToolBar1->EnableTool(ID_TOOL_UNDO_1038, false);
    WxToolBar1->Realize();
    tool = line;
    // Only now is there a store for the canvas to follow.
    watchCanvas();
    acceptDroppedFiles();

    nameControls();
}

// Names for assistive technology, which sees only the controls' pictures,
// tooltips and colours otherwise.
void OmbrelFrm::nameControls() {
    using namespace accessibility;
    nameToolButtons(WxToolBar1);
    setName(WxToggleButton1, WxToggleButton1->GetLabel());
    setName(penWidth, _("Pen width"));
    setName(RoundSpin, _("Round"));
    // Each swatch shows the colour the next shape gets (see the tools beside them).
    setName(BGCOL, _("Fill colour of new shapes"));
    setName(FGCOL, _("Outline colour of new shapes"));
    setName(paintspace, _("Drawing"));
    setRole(paintspace, Role::Canvas);
}

void OmbrelFrm::createToolBar() {
    WxToolBar1 = new wxToolBar(this, ID_WXTOOLBAR1_1023, wxPoint(0, 0), wxSize(792, 36),
                               wxNO_BORDER | wxTB_HORIZONTAL);
    nameForCompactLook(WxToolBar1);
    wxToolBar* bar = WxToolBar1;
    addTools(bar, {{ID_TOOL_NEW_1029, _("New document"), Icon::NewDocument},
                   {ID_TOOL_SAVE_1030, _("Save to file"), Icon::Save},
                   {ID_TOOL_CLOSE_1032, _("Close program"), Icon::Close}});
    bar->AddSeparator();
    addTools(bar, {{ID_TOOL_BACK_1036, _("Back"), Icon::Back},
                   {ID_TOOL_UNDO_1038, _("Undo"), Icon::Forward}});
    bar->AddSeparator();
    addTools(bar, {{ID_TOOL_LINE_1040, _("Line"), Icon::Line},
                   {ID_TOOL_RECTANGLE_1043, _("Rectangle"), Icon::Rectangle},
                   {ID_TOOL_ROUNDRECTANGLE_1042, _("Round Rectangle"), Icon::RoundRectangle},
                   {ID_TOOL_CIRCLE_1044, _("Circle"), Icon::Circle},
                   {ID_TOOL_PEN_1045, _("Pen"), Icon::Polyline}});
    bar->AddSeparator();

    // TRANSLATORS: the edit-mode toggle on the toolbar, the only item there
    // that shows a text; a label wider than the English one pushes the last
    // items out of the 800-pixel window with large fonts.
    const wxString editLabel = _("Edit Objects");
    WxToggleButton1 = new wxToggleButton(bar, ID_WXTOGGLEBUTTON1_1047, editLabel, wxPoint(392, 0),
                                         wxSize(75, 22), 0, wxDefaultValidator, "WxToggleButton1");
    WxToggleButton1->SetToolTip(_("Allow edit mode"));
    bar->AddControl(WxToggleButton1);

    penWidth = addSpin(bar, ID_PENWIDTH_1050, "1", wxPoint(467, 0), 1, 100, _("Pen width"));
    bar->AddSeparator();

    BGCOL = addSwatch(bar, ID_BGCOL_1051, wxPoint(551, 0), "BGCOL");
    addTools(bar, {{ID_TOOL_BACKGROUND_1053, _("Background"), Icon::Brush}});
    bar->AddSeparator();

    FGCOL = addSwatch(bar, ID_FGCOL_1057, wxPoint(640, 0), "FGCOL");
    addTools(bar, {{ID_TOOL_FOREGROUND_1058, _("Foreground"), Icon::Brush}});
    bar->AddSeparator();

    RoundSpin = addSpin(bar, ID_ROUNDSPIN_1061, "8", wxPoint(729, 0), 0, 100, _("Round"));
}

void OmbrelFrm::createMenuBar() {
    WxMenuBar1 = new wxMenuBar();
    wxMenu* file = makeMenu({{ID_MNU_NEW_1006, _("New"), Icon::NewDocument},
                             {ID_MNU_OPEN_1086, _("Open"), Icon::OpenFolder},
                             {ID_MNU_SAVE_1007, _("Save"), Icon::Save},
                             {ID_MNU_PRINT_1089, _("Print"), Icon::Print},
                             {ID_MNU_EXIT_1008, _("Exit"), Icon::Close}});
    createRecoverMenu(file);
    WxMenuBar1->Append(file, _("File"));
    WxMenuBar1->Append(makeMenu({{ID_MNU_BACK_1084, _("Back"), Icon::Back},
                                 {ID_MNU_UNDO_1085, _("Undo"), Icon::Forward},
                                 {ID_MNU_COPYPICTURE_1087, _("Copy picture"), Icon::Copy}}),
                       _("Edit"));
    WxMenuBar1->Append(
        makeMenu({{ID_MNU_LINE_1016, _("Line"), Icon::Line},
                  {ID_MNU_RECTANGLE_1017, _("Rectangle"), Icon::Rectangle},
                  {ID_MNU_CIRCLE_1018, _("Circle"), Icon::Circle},
                  {ID_MNU_POLYLINE_1019, _("Polyline"), Icon::Polyline},
                  {ID_MNU_ROUNDRECTANGLE_1071, _("Round Rectangle"), Icon::RoundRectangle},
                  {ID_MNU_ELLIPSA_1072, _("Ellipse"), Icon::Ellipse}}),
        _("Add"));

    auto* set = new wxMenu;
    set->Append(ID_MNU_COLORS_1009, _("Colors"),
                makeMenu({{ID_MNU_SETFOREGROUND_1010, _("Set Foreground"), Icon::Brush},
                          {ID_MNU_SETBACKGROUND_1011, _("Set Background"), Icon::Brush}}));
    set->Append(ID_MNU_PENSTYLE_1012, _("Pen style"),
                makeMenu({{ID_MNU_SOLID_1013, C_("pen style", "Solid"), std::nullopt},
                          {ID_MNU_DOT_1062, _("Dot"), std::nullopt},
                          {ID_MNU_SHORTDASH_1063, _("Short dash"), std::nullopt},
                          {ID_MNU_DASH_1064, _("Dash"), std::nullopt},
                          {ID_MNU_LONGDASH_1065, _("Long Dash"), std::nullopt},
                          {ID_MNU_DOTDASH_1066, _("Dot Dash"), std::nullopt},
                          {ID_MNU_STIPPLE_1067, _("Stipple"), std::nullopt},
                          {ID_MNU_CROSSHATCH_1068, _("Cross hatch"), std::nullopt},
                          {ID_MNU_HORIZONTALHATCH_1069, _("Horizontal hatch"), std::nullopt},
                          {ID_MNU_VERTICALHATCH_1070, _("Vertical hatch"), std::nullopt}}));
    set->Append(ID_MNU_OBJECTFILL_1076, _("Object Fill"),
                makeMenu({{ID_MNU_FILLSOLID_1077, C_("fill style", "Solid"), std::nullopt},
                          {ID_MNU_FILLTRANSPARENT_1078, _("Transparent"), std::nullopt},
                          {ID_MNU_FILLSTIPPLE_1079, _("Stipple"), std::nullopt},
                          {ID_MNU_FILLCROSSHATCH_1080, _("Cross hatch"), std::nullopt},
                          {ID_MNU_FILLHORIZONTALHATCH_1081, _("Horizontal hatch"), std::nullopt},
                          {ID_MNU_FILLVERTICALHATCH_1082, _("Vertical hatch"), std::nullopt}}));
    WxMenuBar1->Append(set, _("Set"));
    WxMenuBar1->Append(makeMenu({{ID_MNU_ABOUTOMBREL_1005, _("About Ombrel"), std::nullopt}}),
                       _("Help"));
    SetMenuBar(WxMenuBar1);
}
