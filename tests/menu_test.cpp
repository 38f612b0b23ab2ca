// The menu bar and the routing of every command: which menus and items exist,
// and what each command identifier does when it arrives at the main window.
#include <gtest/gtest.h>
#include <memory>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/colordlg.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>

#include "about/About1Frm.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"

namespace {

// ---------------------------------------------------------------------------
// The menu bar.

struct ItemSpec {
    int id;
    const char* label;
    bool picture;
    // Leave this empty for a plain item: expectItems takes a non-empty list to mean that the item
    // must open a submenu, and an empty one to mean that it must not. The vector may hold the
    // struct's own type while that type is still incomplete, as the standard library has allowed
    // since C++17.
    std::vector<ItemSpec> submenu;
    // The default lets a row stop after its submenu. The "Nothing to recover" row is the one that
    // spells out false, so that item must be greyed.
    bool enabled = true;
};

struct MenuSpec {
    const char* title;
    std::vector<ItemSpec> items;
};

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Menus and items are compared by position, so a row put in the wrong place fails even
// when its contents are right.
const std::vector<MenuSpec>& expectedMenus() {
    static const std::vector<MenuSpec> menus = {
        {"File",
         {{ID_MNU_NEW_1006, "New", true, {}},
          {ID_MNU_OPEN_1086, "Open", true, {}},
          {ID_MNU_RECOVER_1088,
           "Recover",
           false,
           {{ID_MNU_NOTHINGTORECOVER_1100, "Nothing to recover", false, {}, false}}},
          {ID_MNU_SAVE_1007, "Save", true, {}},
          {ID_MNU_PRINT_1089, "Print", true, {}},
          {ID_MNU_EXIT_1008, "Exit", true, {}}}},
        {"Edit",
         {{ID_MNU_BACK_1084, "Back", true, {}},
          {ID_MNU_UNDO_1085, "Undo", true, {}},
          {ID_MNU_COPYPICTURE_1087, "Copy picture", true, {}}}},
        {"Add",
         {{ID_MNU_LINE_1016, "Line", true, {}},
          {ID_MNU_RECTANGLE_1017, "Rectangle", true, {}},
          {ID_MNU_CIRCLE_1018, "Circle", true, {}},
          {ID_MNU_POLYLINE_1019, "Polyline", true, {}},
          {ID_MNU_ROUNDRECTANGLE_1071, "Round Rectangle", true, {}},
          {ID_MNU_ELLIPSA_1072, "Ellipse", true, {}}}},
        {"Set",
         {{ID_MNU_COLORS_1009,
           "Colors",
           false,
           {{ID_MNU_SETFOREGROUND_1010, "Set Foreground", true, {}},
            {ID_MNU_SETBACKGROUND_1011, "Set Background", true, {}}}},
          {ID_MNU_PENSTYLE_1012,
           "Pen style",
           false,
           {{ID_MNU_SOLID_1013, "Solid", false, {}},
            {ID_MNU_DOT_1062, "Dot", false, {}},
            {ID_MNU_SHORTDASH_1063, "Short dash", false, {}},
            {ID_MNU_DASH_1064, "Dash", false, {}},
            {ID_MNU_LONGDASH_1065, "Long Dash", false, {}},
            {ID_MNU_DOTDASH_1066, "Dot Dash", false, {}},
            {ID_MNU_STIPPLE_1067, "Stipple", false, {}},
            {ID_MNU_CROSSHATCH_1068, "Cross hatch", false, {}},
            {ID_MNU_HORIZONTALHATCH_1069, "Horizontal hatch", false, {}},
            {ID_MNU_VERTICALHATCH_1070, "Vertical hatch", false, {}}}},
          {ID_MNU_OBJECTFILL_1076,
           "Object Fill",
           false,
           {{ID_MNU_FILLSOLID_1077, "Solid", false, {}},
            {ID_MNU_FILLTRANSPARENT_1078, "Transparent", false, {}},
            {ID_MNU_FILLSTIPPLE_1079, "Stipple", false, {}},
            {ID_MNU_FILLCROSSHATCH_1080, "Cross hatch", false, {}},
            {ID_MNU_FILLHORIZONTALHATCH_1081, "Horizontal hatch", false, {}},
            {ID_MNU_FILLVERTICALHATCH_1082, "Vertical hatch", false, {}}}}}},
        {"Help", {{ID_MNU_ABOUTOMBREL_1005, "About Ombrel", false, {}}}},
    };
    return menus;
}

// Checks one level of a menu and calls itself for submenus. A fatal ASSERT leaves just the current
// call: after a wrong item count this level is given up, but the caller goes on with its next item
// or menu. The wrong count must stop this level, because the loop below indexes the expected list
// without another bounds check.
void expectItems(wxMenu* menu, const std::vector<ItemSpec>& expected) {
    const wxMenuItemList& items = menu->GetMenuItems();
    ASSERT_EQ(items.GetCount(), expected.size());
    // The menu's items are a linked list and the expectations a vector, so the index is advanced
    // by hand alongside the loop.
    size_t i = 0;
    for (wxMenuItem* item : items) {
        const ItemSpec& want = expected[i++];
        SCOPED_TRACE(want.label);
        EXPECT_EQ(item->GetId(), want.id);
        // The raw label: no mnemonic, no accelerator.
        EXPECT_EQ(item->GetItemLabel(), want.label);
        // GetAccel returns a new entry that the caller has to delete, or null when the item has
        // none. The smart pointer frees an unexpected one, so a failing check doesn't leak it as
        // well.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        EXPECT_EQ(accel, nullptr);
        EXPECT_TRUE(item->GetHelp().empty());
        EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
        EXPECT_FALSE(item->IsCheckable());
        EXPECT_EQ(item->IsEnabled(), want.enabled);
        EXPECT_FALSE(item->IsSeparator());
        EXPECT_EQ(item->GetBitmapBundle().IsOk(), want.picture);
        // Both sides are plain yes or no, so a submenu that lost its mark fails here. The
        // recursion below follows the real item, not the table: an unexpected submenu is then
        // compared with an empty list and fails on its count too.
        EXPECT_EQ(item->IsSubMenu(), !want.submenu.empty());
        if (item->IsSubMenu())
            expectItems(item->GetSubMenu(), want.submenu);
    }
}

TEST(MenuBar, HasTheMenusAndItemsInOrder) {
    FrameDriver ui;
    wxMenuBar* bar = ui->GetMenuBar();
    // This is fatal because the bar is dereferenced below. The next check ties the bar the window
    // really shows to the WxMenuBar1 member, which the other tests here use directly.
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, ui->WxMenuBar1);
    const std::vector<MenuSpec>& menus = expectedMenus();
    // Equal counts make it valid to use one index for the real bar and for the table in the loop
    // below.
    ASSERT_EQ(bar->GetMenuCount(), menus.size());
    for (size_t m = 0; m < menus.size(); ++m) {
        SCOPED_TRACE(menus[m].title);
        EXPECT_EQ(bar->GetMenuLabel(m), menus[m].title);
        EXPECT_TRUE(bar->IsEnabledTop(m));
        expectItems(bar->GetMenu(m), menus[m].items);
    }
}

// Asks for one fixed size, so that pictures from different bundles can be compared pixel by pixel
// whatever sizes the bundles hold.
wxImage pictureOf(const wxBitmapBundle& bundle) {
    return bundle.GetBitmap(wxSize(22, 22)).ConvertToImage();
}

// Compares colours first and transparency second. A picture with an alpha channel never equals one
// without, even if their colours agree.
bool samePicture(const wxImage& a, const wxImage& b) {
    if (!samePixels(a, b) || a.HasAlpha() != b.HasAlpha())
        return false;
    // Without an alpha channel GetAlpha returns null, so the comparison of the alpha bytes must
    // not be reached.
    if (!a.HasAlpha())
        return true;
    // There is one alpha byte for each pixel, 22 * 22 = 484 for pictures from pictureOf. The same
    // length is read from both images, so they must be equally large. The cast comes before the
    // multiplication so that the product is computed as size_t.
    const size_t n = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    return std::equal(a.GetAlpha(), a.GetAlpha() + n, b.GetAlpha());
}

TEST(MenuBar, ItemsShowTheirToolsPictures) {
    // Pairs follow what the commands do, not how the identifiers read: the Set Foreground item
    // goes with ID_TOOL_BACKGROUND_1053 and Set Background with ID_TOOL_FOREGROUND_1058. The
    // routing table below crosses them in the same way, since each pair opens the same dialog.
    const std::pair<int, int> menuAndTool[] = {
        {ID_MNU_NEW_1006, ID_TOOL_NEW_1029},
        {ID_MNU_SAVE_1007, ID_TOOL_SAVE_1030},
        {ID_MNU_EXIT_1008, ID_TOOL_CLOSE_1032},
        {ID_MNU_BACK_1084, ID_TOOL_BACK_1036},
        {ID_MNU_UNDO_1085, ID_TOOL_UNDO_1038},
        {ID_MNU_LINE_1016, ID_TOOL_LINE_1040},
        {ID_MNU_RECTANGLE_1017, ID_TOOL_RECTANGLE_1043},
        {ID_MNU_CIRCLE_1018, ID_TOOL_CIRCLE_1044},
        {ID_MNU_POLYLINE_1019, ID_TOOL_PEN_1045},
        {ID_MNU_ROUNDRECTANGLE_1071, ID_TOOL_ROUNDRECTANGLE_1042},
        {ID_MNU_SETFOREGROUND_1010, ID_TOOL_BACKGROUND_1053},
        {ID_MNU_SETBACKGROUND_1011, ID_TOOL_FOREGROUND_1058},
    };
    FrameDriver ui;
    for (const auto& [menuId, toolId] : menuAndTool) {
        SCOPED_TRACE(menuId);
        wxMenuItem* item = ui->WxMenuBar1->FindItem(menuId);
        wxToolBarToolBase* tool = ui->WxToolBar1->FindById(toolId);
        // Both lookups return null for an unknown identifier, and both results are dereferenced
        // below, so these two checks are fatal.
        ASSERT_NE(item, nullptr);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(item->GetBitmapBundle().GetDefaultSize(), wxSize(22, 22));
        EXPECT_TRUE(samePicture(pictureOf(item->GetBitmapBundle()),
                                pictureOf(tool->GetNormalBitmapBundle())));
    }
    // The ellipse, Open, Print and copying the picture have pictures of their own and no tool.
    const std::pair<int, int> menuOnlyAndLookalike[] = {
        {ID_MNU_ELLIPSA_1072, ID_MNU_CIRCLE_1018}, {ID_MNU_OPEN_1086, ID_MNU_NEW_1006},
        {ID_MNU_OPEN_1086, ID_MNU_SAVE_1007},      {ID_MNU_COPYPICTURE_1087, ID_MNU_NEW_1006},
        {ID_MNU_PRINT_1089, ID_MNU_SAVE_1007},     {ID_MNU_PRINT_1089, ID_MNU_COPYPICTURE_1087},
    };
    // Each of these items is held against another item it could be mistaken for. Some identifiers
    // appear in several rows, once for each picture they must differ from.
    for (const auto& [menuId, otherId] : menuOnlyAndLookalike) {
        SCOPED_TRACE(menuId);
        wxMenuItem* item = ui->WxMenuBar1->FindItem(menuId);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetBitmapBundle().GetDefaultSize(), wxSize(22, 22));
        EXPECT_FALSE(samePicture(pictureOf(item->GetBitmapBundle()),
                                 pictureOf(ui->WxMenuBar1->FindItem(otherId)->GetBitmapBundle())));
        EXPECT_EQ(ui->WxToolBar1->FindById(menuId), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Routing: what each identifier does.

int aboutWindows() {
    // A destroyed top-level window stays in wxTopLevelWindows until its delayed deletion runs.
    // Leaving out the ones already scheduled keeps a closed About window from being counted as
    // open.
    int n = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<AboutFrm*>(w) && !wxTheApp->IsScheduledForDestruction(w))
            ++n;
    return n;
}

// Destroy normally just schedules a top-level window for deletion, so the list can be walked while
// its windows are being destroyed. The pump afterwards lets the pending deletions happen before
// the next route is tried.
void closeAboutWindows() {
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<AboutFrm*>(w))
            w->Destroy();
    FrameDriver::pump();
}

// Everything a command can change that the routing table cares about.
struct Observed {
    int tool = 0;
    int select = 0;
    wxString status;
    int itemsCount = 0;
    int backCount = 0;
    // This and the three fields after it describe the second rectangle of the Routing setup, not
    // the window. observe() sets them to -1 when that shape no longer exists.
    int style = 0;
    int bgstyle = 0;
    int width = 0;
    int r = 0;
    bool toggled = false;
    int foregroundDialogs = 0; // dgFgcol shown
    int backgroundDialogs = 0; // dgBgcol shown
    int fileDialogs = 0;
    int printDialogs = 0;
    int aboutWindows = 0;
    // observe() leaves this and the two colour dialog counts at their defaults. The test fills
    // them in after sending the command, so a snapshot taken beforehand has false and 0 here.
    bool repainted = false;
};

// Names the change a command is expected to make. The routing test has a case for each value,
// which edits the snapshot taken before the command was sent.
enum class Effect {
    ChooseTool,
    NewDrawing,
    Open,
    Save,
    Print,
    StepBack,
    StepForward,
    CopyPicture,
    ForegroundDialog,
    BackgroundDialog,
    PenStyle,
    FillStyle,
    EditMode,
    PenWidth,
    Round,
    About,
    Nothing,
};

// Decides how send() delivers the identifier. Tool and Unrouted are delivered in the same way;
// they differ in what the table expects afterwards.
enum class Source { Menu, Tool, Toggle, Spin, Unrouted };

struct Route {
    int id;
    Source source;
    Effect effect;
    int value;          // tool, style code or spin value
    const char* status; // for tools
};

// GoogleTest finds this overload by argument-dependent lookup when PrintToString is given a Route.
// Without it a failing row would be reported as a dump of the struct's bytes instead of its
// identifier.
void PrintTo(const Route& r, std::ostream* os) {
    *os << "id " << r.id;
}

// Where a menu item and a tool do the same thing, each has its own row with the same effect. The
// value matters for tools, styles and spins and is 0 elsewhere; the status is set for tools and
// null elsewhere. Exit and the close tool are tested separately, because after them there is no
// window left to observe.
const Route routes[] = {
    {ID_MNU_NEW_1006, Source::Menu, Effect::NewDrawing, 0, nullptr},
    {ID_TOOL_NEW_1029, Source::Tool, Effect::NewDrawing, 0, nullptr},
    {ID_MNU_OPEN_1086, Source::Menu, Effect::Open, 0, nullptr},
    {ID_MNU_SAVE_1007, Source::Menu, Effect::Save, 0, nullptr},
    {ID_TOOL_SAVE_1030, Source::Tool, Effect::Save, 0, nullptr},
    {ID_MNU_PRINT_1089, Source::Menu, Effect::Print, 0, nullptr},
    {ID_MNU_BACK_1084, Source::Menu, Effect::StepBack, 0, nullptr},
    {ID_TOOL_BACK_1036, Source::Tool, Effect::StepBack, 0, nullptr},
    {ID_MNU_UNDO_1085, Source::Menu, Effect::StepForward, 0, nullptr},
    {ID_TOOL_UNDO_1038, Source::Tool, Effect::StepForward, 0, nullptr},
    {ID_MNU_COPYPICTURE_1087, Source::Menu, Effect::CopyPicture, 0, nullptr},
    {ID_MNU_LINE_1016, Source::Menu, Effect::ChooseTool, OmbrelFrm::line, "Selected tool: Line"},
    {ID_TOOL_LINE_1040, Source::Tool, Effect::ChooseTool, OmbrelFrm::line, "Selected tool: Line"},
    {ID_MNU_RECTANGLE_1017, Source::Menu, Effect::ChooseTool, OmbrelFrm::rectangle,
     "Selected tool: Rectangle"},
    {ID_TOOL_RECTANGLE_1043, Source::Tool, Effect::ChooseTool, OmbrelFrm::rectangle,
     "Selected tool: Rectangle"},
    {ID_MNU_CIRCLE_1018, Source::Menu, Effect::ChooseTool, OmbrelFrm::circle,
     "Selected tool: Circle"},
    {ID_TOOL_CIRCLE_1044, Source::Tool, Effect::ChooseTool, OmbrelFrm::circle,
     "Selected tool: Circle"},
    {ID_MNU_POLYLINE_1019, Source::Menu, Effect::ChooseTool, OmbrelFrm::polygon,
     "Selected tool: Polygon"},
    {ID_TOOL_PEN_1045, Source::Tool, Effect::ChooseTool, OmbrelFrm::polygon,
     "Selected tool: Polygon"},
    {ID_MNU_ROUNDRECTANGLE_1071, Source::Menu, Effect::ChooseTool, OmbrelFrm::rrect,
     "Selected tool: Round Rectangle"},
    {ID_TOOL_ROUNDRECTANGLE_1042, Source::Tool, Effect::ChooseTool, OmbrelFrm::rrect,
     "Selected tool: Round Rectangle"},
    {ID_MNU_ELLIPSA_1072, Source::Menu, Effect::ChooseTool, OmbrelFrm::ellipse,
     "Selected tool: Ellipse"},
    {ID_WXTOGGLEBUTTON1_1047, Source::Toggle, Effect::EditMode, 0, nullptr},
    {ID_MNU_SETFOREGROUND_1010, Source::Menu, Effect::ForegroundDialog, 0, nullptr},
    {ID_TOOL_BACKGROUND_1053, Source::Tool, Effect::ForegroundDialog, 0, nullptr},
    {ID_MNU_SETBACKGROUND_1011, Source::Menu, Effect::BackgroundDialog, 0, nullptr},
    {ID_TOOL_FOREGROUND_1058, Source::Tool, Effect::BackgroundDialog, 0, nullptr},
    {ID_PENWIDTH_1050, Source::Spin, Effect::PenWidth, 9, nullptr},
    {ID_ROUNDSPIN_1061, Source::Spin, Effect::Round, 33, nullptr},
    {ID_MNU_SOLID_1013, Source::Menu, Effect::PenStyle, 100, nullptr},
    {ID_MNU_DOT_1062, Source::Menu, Effect::PenStyle, 106, nullptr},
    {ID_MNU_SHORTDASH_1063, Source::Menu, Effect::PenStyle, 101, nullptr},
    {ID_MNU_DASH_1064, Source::Menu, Effect::PenStyle, 102, nullptr},
    {ID_MNU_LONGDASH_1065, Source::Menu, Effect::PenStyle, 104, nullptr},
    {ID_MNU_DOTDASH_1066, Source::Menu, Effect::PenStyle, 104, nullptr},
    {ID_MNU_STIPPLE_1067, Source::Menu, Effect::PenStyle, 110, nullptr},
    {ID_MNU_CROSSHATCH_1068, Source::Menu, Effect::PenStyle, 114, nullptr},
    {ID_MNU_HORIZONTALHATCH_1069, Source::Menu, Effect::PenStyle, 115, nullptr},
    {ID_MNU_VERTICALHATCH_1070, Source::Menu, Effect::PenStyle, 116, nullptr},
    {ID_MNU_FILLSOLID_1077, Source::Menu, Effect::FillStyle, 100, nullptr},
    {ID_MNU_FILLTRANSPARENT_1078, Source::Menu, Effect::FillStyle, 106, nullptr},
    {ID_MNU_FILLSTIPPLE_1079, Source::Menu, Effect::FillStyle, 110, nullptr},
    {ID_MNU_FILLCROSSHATCH_1080, Source::Menu, Effect::FillStyle, 114, nullptr},
    {ID_MNU_FILLHORIZONTALHATCH_1081, Source::Menu, Effect::FillStyle, 115, nullptr},
    {ID_MNU_FILLVERTICALHATCH_1082, Source::Menu, Effect::FillStyle, 116, nullptr},
    {ID_MNU_ABOUTOMBREL_1005, Source::Menu, Effect::About, 0, nullptr},
    // Submenu holders, swatches, canvas, toolbar and status bar run nothing.
    {ID_MNU_COLORS_1009, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {ID_MNU_PENSTYLE_1012, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {ID_MNU_OBJECTFILL_1076, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {ID_BGCOL_1051, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {ID_FGCOL_1057, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {ID_PAINTSPACE_1020, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {ID_WXTOOLBAR1_1023, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {ID_SB_1041, Source::Unrouted, Effect::Nothing, 0, nullptr},
};

// A plain class, not a GoogleTest fixture: the test creates a new one for each row, so no row sees
// what an earlier one did to the drawing, the status text or the dialog counts.
class Routing {
public:
    Routing() {
        // Two rectangles, the second selected; a status text of our own.
        ui->tool = OmbrelFrm::rectangle;
        // After both drags itemsCount is 1, as it holds the index of the last shape and not the
        // number of shapes. That is why the second rectangle is found at arrObj[1].
        ui.drag({{40, 40}, {40, 40}, {140, 120}});
        ui.drag({{200, 40}, {200, 40}, {300, 120}});
        ui->SB->SetStatusText("before", 0);
        secondShape = ui->arrObj[1];
    }

    // Looks the pointer up by address alone and doesn't dereference it, because New may already
    // have deleted the shape. itemsCount is the index of the last shape, -1 when empty, so its
    // loop includes the bound; backCount is a real count, so its loop stops before it. After one
    // step back they are 0 and 1, and the shape is found in arrBack[0].
    Object* stillThere(Object* shape) {
        for (int i = 0; i <= ui->itemsCount; ++i)
            if (ui->arrObj[i] == shape)
                return shape;
        for (int i = 0; i < ui->backCount; ++i)
            if (ui->arrBack[i] == shape)
                return shape;
        return nullptr;
    }

    Observed observe() {
        Observed o;
        o.tool = ui->tool;
        o.select = OmbrelFrm::select;
        o.status = ui->SB->GetStatusText(0);
        o.itemsCount = ui->itemsCount;
        o.backCount = ui->backCount;
        // The second shape, wherever it is now; -1 once it is deleted.
        o.style = o.bgstyle = o.width = o.r = -1;
        // The lookup has to come before any field is read. A shape that was stepped back still
        // exists in arrBack, so its style and width stay readable and must not have changed.
        if (Object* second = stillThere(secondShape)) {
            o.style = second->style;
            o.bgstyle = second->bgstyle;
            o.width = second->width;
            o.r = second->r;
        }
        o.toggled = ui->WxToggleButton1->GetValue();
        o.fileDialogs = answers.fileDialogsShown;
        o.printDialogs = answers.printDialogsShown;
        o.aboutWindows = aboutWindows();
        return o;
    }

    // Delivers the command the way its control would. The menu case also demands that the command
    // was handled; the others make no such check and rely on comparing the snapshots.
    void send(const Route& route) {
        switch (route.source) {
        case Source::Menu:
            // The way the menu itself delivers a chosen item.
            EXPECT_TRUE(ui->ProcessCommand(route.id));
            break;
        case Source::Toggle:
            ui.toggleEditMode();
            break;
        case Source::Spin:
            ui.setSpin(route.id, route.value);
            break;
        // An unrouted identifier is sent like a tool's, so the window gets the same chance to
        // react to it. The proof that nothing runs is that the snapshot stays the same.
        case Source::Tool:
        case Source::Unrouted:
            ui.command(route.id);
            break;
        }
    }

    FrameDriver ui;
    ModalAnswers answers; // colour, file and print dialogs are cancelled
    Object* secondShape = nullptr;
};

// Compares field by field with non-fatal checks, so one run names every field that differs. A
// field added to Observed has to be added here too, or a difference in it goes unnoticed.
void expectSame(const Observed& expected, const Observed& seen) {
    EXPECT_EQ(seen.tool, expected.tool);
    EXPECT_EQ(seen.select, expected.select);
    EXPECT_EQ(seen.status, expected.status);
    EXPECT_EQ(seen.itemsCount, expected.itemsCount);
    EXPECT_EQ(seen.backCount, expected.backCount);
    EXPECT_EQ(seen.style, expected.style);
    EXPECT_EQ(seen.bgstyle, expected.bgstyle);
    EXPECT_EQ(seen.width, expected.width);
    EXPECT_EQ(seen.r, expected.r);
    EXPECT_EQ(seen.toggled, expected.toggled);
    EXPECT_EQ(seen.foregroundDialogs, expected.foregroundDialogs);
    EXPECT_EQ(seen.backgroundDialogs, expected.backgroundDialogs);
    EXPECT_EQ(seen.fileDialogs, expected.fileDialogs);
    EXPECT_EQ(seen.printDialogs, expected.printDialogs);
    EXPECT_EQ(seen.aboutWindows, expected.aboutWindows);
    EXPECT_EQ(seen.repainted, expected.repainted);
}

// For each row, takes a snapshot, sends the command, and edits the first snapshot into what the
// second should be. Whatever a case doesn't edit must have stayed the same, so unwanted side
// effects fail as well as missing effects.
TEST(Routing, EveryIdentifierReachesItsHandler) {
    for (const Route& route : routes) {
        SCOPED_TRACE(testing::PrintToString(route));
        Routing r;
        // This step back comes before the snapshot, so it is part of the starting state:
        // itemsCount goes from 1 to 0 and backCount from 0 to 1. The step forward is then expected
        // to restore 1 and 0.
        if (route.effect == Effect::StepForward)
            r.ui.command(ID_TOOL_BACK_1036); // something to bring back
        // The style commands must show a change: start from other codes.
        r.secondShape->style = r.secondShape->bgstyle = route.value == 106 ? 100 : 106;

        // The snapshot has to follow the preparation above, or the changed style codes and the
        // step back would be taken for effects of the command. The watch is created after it,
        // right before the send.
        Observed expected = r.observe();
        PictureWatch watch(r.ui);
        r.send(route);
        Observed seen = r.observe();
        seen.repainted = watch.repainted();
        // The answers keep one count for colour dialogs of either kind, and the dialog shown last
        // tells which it was. The conditional expression picks the field that receives the count;
        // anything other than dgFgcol counts as the background dialog.
        if (r.answers.colourDialogsShown > 0) {
            (r.answers.lastColourDialog == r.ui->dgFgcol ? seen.foregroundDialogs
                                                         : seen.backgroundDialogs) =
                r.answers.colourDialogsShown;
        }

        switch (route.effect) {
        // The expected repaint stays false, so choosing a tool must leave the picture alone as
        // well as the shapes.
        case Effect::ChooseTool:
            expected.tool = route.value;
            expected.status = route.status;
            break;
        // The drawing's shapes and the stepped-back ones are both gone, so stillThere finds
        // nothing and the four shape fields read -1. The tool and the status text are expected to
        // survive.
        case Effect::NewDrawing:
            expected.itemsCount = -1;
            expected.backCount = 0;
            expected.repainted = true;
            expected.style = expected.bgstyle = expected.width = expected.r = -1;
            break;
        case Effect::Open:
            // The dialog is cancelled: nothing else changes.
            expected.fileDialogs += 1;
            break;
        // The status text changes although the dialog is cancelled, and it isn't put back
        // afterwards.
        case Effect::Save:
            expected.fileDialogs += 1;
            expected.status = "Saving...";
            break;
        case Effect::Print:
            // The dialog is cancelled: nothing is printed and nothing changes.
            expected.printDialogs += 1;
            expected.status = "Printing cancelled";
            break;
        // The last shape moves from one list to the other: itemsCount goes from 1 to 0 and
        // backCount from 0 to 1. Its style, width and rounding must come through the move
        // unchanged.
        case Effect::StepBack:
            expected.itemsCount -= 1;
            expected.backCount += 1;
            expected.repainted = true;
            break;
        case Effect::StepForward:
            expected.itemsCount += 1;
            expected.backCount -= 1;
            expected.repainted = true;
            break;
        case Effect::CopyPicture:
            // The drawing and the canvas stay as they are.
            expected.status = "Copied the picture to the clipboard";
            break;
        case Effect::ForegroundDialog:
            expected.foregroundDialogs = 1;
            break;
        case Effect::BackgroundDialog:
            expected.backgroundDialogs = 1;
            break;
        // The code goes to the selected shape, which is the second rectangle. Its fill style must
        // keep the starting code, so a handler that writes the wrong one of the two fields is
        // caught.
        case Effect::PenStyle:
            expected.style = route.value;
            expected.repainted = true;
            break;
        case Effect::FillStyle:
            expected.bgstyle = route.value;
            expected.repainted = true;
            break;
        // Turning the toggle on changes three things together: the tool becomes the selector, the
        // select flag is 1 and the button reads as pressed.
        case Effect::EditMode:
            expected.tool = OmbrelFrm::selector;
            expected.select = 1;
            expected.toggled = true;
            expected.repainted = true;
            break;
        case Effect::PenWidth:
            expected.width = route.value;
            expected.repainted = true;
            break;
        // The spin value is stored in the selected shape and repaints it, even though that shape
        // is a plain rectangle.
        case Effect::Round:
            expected.r = route.value;
            expected.repainted = true;
            break;
        case Effect::About:
            expected.aboutWindows += 1;
            break;
        case Effect::Nothing:
            break;
        }
        expectSame(expected, seen);
        // About windows are counted over the whole application, so one left open would carry over
        // into the rows that follow.
        closeAboutWindows();
    }
}

TEST(Routing, ExitAndTheCloseToolCloseTheWindow) {
    for (const Route& route :
         {Route{ID_MNU_EXIT_1008, Source::Menu, Effect::Nothing, 0, nullptr},
          Route{ID_TOOL_CLOSE_1032, Source::Tool, Effect::Nothing, 0, nullptr}}) {
        SCOPED_TRACE(route.id);
        // The window is made directly because the command under test ends its life. There is no
        // delete here: wxWidgets frees a closed frame itself.
        auto* frame = new OmbrelFrm(nullptr);
        frame->Show(true);
        FrameDriver::pump();
        if (route.source == Source::Menu) {
            EXPECT_TRUE(frame->ProcessCommand(route.id));
        } else {
            // A toolbar click arrives as the same event type as a menu choice, as wxEVT_TOOL is
            // another name for wxEVT_MENU. The event is built by hand to take the tool's path.
            wxCommandEvent event(wxEVT_MENU, route.id);
            event.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(event);
        }
        FrameDriver::pump();
        // By now the frame may have been deleted, so the pointer is just looked up in the list and
        // not dereferenced.
        EXPECT_TRUE(wxTopLevelWindows.Find(frame) == nullptr);
    }
}

// The toolbar greys its buttons when there is nothing to move, but the menu items stay enabled.
// The handlers can therefore be called with empty lists and must leave the counts and the picture
// alone.
TEST(EditMenu, BackAndUndoStayEnabledAndDoNothingWhenThereIsNothingToMove) {
    FrameDriver ui;
    wxMenuBar* bar = ui->WxMenuBar1;
    EXPECT_FALSE(ui->WxToolBar1->GetToolEnabled(ID_TOOL_BACK_1036));
    EXPECT_FALSE(ui->WxToolBar1->GetToolEnabled(ID_TOOL_UNDO_1038));
    EXPECT_TRUE(bar->IsEnabled(ID_MNU_BACK_1084));
    EXPECT_TRUE(bar->IsEnabled(ID_MNU_UNDO_1085));
    for (int id : {ID_MNU_BACK_1084, ID_MNU_UNDO_1085}) {
        PictureWatch watch(ui);
        EXPECT_TRUE(ui->ProcessCommand(id));
        EXPECT_EQ(ui->itemsCount, -1);
        EXPECT_EQ(ui->backCount, 0);
        EXPECT_FALSE(watch.repainted()) << id;
    }

    // One line is drawn with the tool the window starts with, so itemsCount becomes 0. Stepping
    // back takes it to -1 with backCount 1, and the second step back must not lower it further.
    ui.drag({{20, 20}, {20, 20}, {120, 20}});
    ASSERT_TRUE(ui->WxToolBar1->GetToolEnabled(ID_TOOL_BACK_1036));
    EXPECT_TRUE(ui->ProcessCommand(ID_MNU_BACK_1084));
    EXPECT_EQ(ui->itemsCount, -1);
    EXPECT_EQ(ui->backCount, 1);
    EXPECT_FALSE(ui->WxToolBar1->GetToolEnabled(ID_TOOL_BACK_1036));
    EXPECT_TRUE(bar->IsEnabled(ID_MNU_BACK_1084));
    // Back again: the drawing is empty, nothing moves.
    PictureWatch watch(ui);
    EXPECT_TRUE(ui->ProcessCommand(ID_MNU_BACK_1084));
    EXPECT_EQ(ui->backCount, 1);
    EXPECT_FALSE(watch.repainted());

    EXPECT_TRUE(ui->ProcessCommand(ID_MNU_UNDO_1085));
    EXPECT_EQ(ui->itemsCount, 0);
    EXPECT_EQ(ui->backCount, 0);
    EXPECT_FALSE(ui->WxToolBar1->GetToolEnabled(ID_TOOL_UNDO_1038));
    EXPECT_TRUE(bar->IsEnabled(ID_MNU_UNDO_1085));
    // The line runs from (20, 20) to (120, 20), so this is its midpoint: the shape is visible
    // again and not just counted again.
    EXPECT_EQ(pixelAt(ui.shown(), 70, 20), *wxBLACK);
}

TEST(AddMenu, EllipseDrawsEllipses) {
    FrameDriver ui;
    ui.toggleEditMode(); // the ellipse command also leaves edit mode
    EXPECT_TRUE(ui->ProcessCommand(ID_MNU_ELLIPSA_1072));
    EXPECT_EQ(ui->SB->GetStatusText(0), "Selected tool: Ellipse");
    EXPECT_FALSE(ui->WxToggleButton1->GetValue());
    // The box spans 40 to 200 across and 40 to 120 down, which gives a centre of (120, 80) and
    // half-axes of 80 and 40. The points checked below follow from these.
    ui.drag({{40, 40}, {40, 40}, {200, 120}});
    ASSERT_NE(dynamic_cast<Ellip*>(ui->selectedShape()), nullptr);
    const wxImage shown = ui.shown();
    EXPECT_EQ(pixelAt(shown, 40, 80), *wxBLACK);  // left end of the outline
    EXPECT_EQ(pixelAt(shown, 120, 40), *wxBLACK); // top of the outline
    EXPECT_EQ(pixelAt(shown, 120, 80), *wxBLACK); // filled with the black fill
    // Relative to the half-axes this point is 78/80 and 38/40 from the centre. The squares add up
    // to about 1.85, well over 1, so it lies inside the box but outside the ellipse. A rectangle
    // drawn by mistake would colour it.
    EXPECT_EQ(pixelAt(shown, 42, 42), *wxWHITE);  // the box's corner stays empty
    EXPECT_EQ(pixelAt(shown, 197, 117), *wxWHITE);
}

TEST(FileMenu, NewKeepsTheEditToggleAndClearsTheDrawing) {
    FrameDriver ui;
    ui.drag({{20, 20}, {20, 20}, {120, 20}});
    // Edit mode is switched on after the drawing, so that New runs with a shape present and the
    // toggle pressed. It must clear the first and keep the second.
    ui.toggleEditMode();
    EXPECT_TRUE(ui->ProcessCommand(ID_MNU_NEW_1006));
    EXPECT_TRUE(ui->WxToggleButton1->GetValue());
    EXPECT_EQ(OmbrelFrm::select, 1);
    EXPECT_EQ(ui->itemsCount, -1);
    const wxImage shown = ui.shown();
    EXPECT_EQ(pixelAt(shown, 70, 20), *wxWHITE);
    EXPECT_EQ(pixelAt(shown, 20, 20), *wxWHITE); // no anchor left either
}

} // namespace
