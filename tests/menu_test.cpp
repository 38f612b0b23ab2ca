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
#include "support/FrameDriver.h"

namespace {

// ---------------------------------------------------------------------------
// The menu bar.

struct ItemSpec {
    int id;
    const char* label;
    bool picture;
    std::vector<ItemSpec> submenu;
};

struct MenuSpec {
    const char* title;
    std::vector<ItemSpec> items;
};

const std::vector<MenuSpec>& expectedMenus() {
    static const std::vector<MenuSpec> menus = {
        {"File", {{1006, "New", true, {}}, {1007, "Save", true, {}}, {1008, "Exit", true, {}}}},
        {"Edit", {{1084, "Back", true, {}}, {1085, "Undo", true, {}}}},
        {"Add",
         {{1016, "Line", true, {}},
          {1017, "Rectangle", true, {}},
          {1018, "Circle", true, {}},
          {1019, "Polyline", true, {}},
          {1071, "Round Rectangle", true, {}},
          {1072, "Ellipse", true, {}}}},
        {"Set",
         {{1009,
           "Colors",
           false,
           {{1010, "Set Foreground", true, {}}, {1011, "Set Background", true, {}}}},
          {1012,
           "Pen style",
           false,
           {{1013, "Solid", false, {}},
            {1062, "Dot", false, {}},
            {1063, "Short dash", false, {}},
            {1064, "Dash", false, {}},
            {1065, "Long Dash", false, {}},
            {1066, "Dot Dash", false, {}},
            {1067, "Stipple", false, {}},
            {1068, "Cross hatch", false, {}},
            {1069, "Horizontal hatch", false, {}},
            {1070, "Vertical hatch", false, {}}}},
          {1076,
           "Object Fill",
           false,
           {{1077, "Solid", false, {}},
            {1078, "Transparent", false, {}},
            {1079, "Stipple", false, {}},
            {1080, "Cross hatch", false, {}},
            {1081, "Horizontal hatch", false, {}},
            {1082, "Vertical hatch", false, {}}}}}},
        {"Help", {{1005, "About Ombrel", false, {}}}},
    };
    return menus;
}

void expectItems(wxMenu* menu, const std::vector<ItemSpec>& expected) {
    const wxMenuItemList& items = menu->GetMenuItems();
    ASSERT_EQ(items.GetCount(), expected.size());
    size_t i = 0;
    for (wxMenuItem* item : items) {
        const ItemSpec& want = expected[i++];
        SCOPED_TRACE(want.label);
        EXPECT_EQ(item->GetId(), want.id);
        // The raw label: no mnemonic, no accelerator.
        EXPECT_EQ(item->GetItemLabel(), want.label);
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        EXPECT_EQ(accel, nullptr);
        EXPECT_TRUE(item->GetHelp().empty());
        EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
        EXPECT_FALSE(item->IsCheckable());
        EXPECT_TRUE(item->IsEnabled());
        EXPECT_FALSE(item->IsSeparator());
        EXPECT_EQ(item->GetBitmapBundle().IsOk(), want.picture);
        EXPECT_EQ(item->IsSubMenu(), !want.submenu.empty());
        if (item->IsSubMenu())
            expectItems(item->GetSubMenu(), want.submenu);
    }
}

TEST(MenuBar, HasTheMenusAndItemsInOrder) {
    FrameDriver ui;
    wxMenuBar* bar = ui->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, ui->WxMenuBar1);
    const std::vector<MenuSpec>& menus = expectedMenus();
    ASSERT_EQ(bar->GetMenuCount(), menus.size());
    for (size_t m = 0; m < menus.size(); ++m) {
        SCOPED_TRACE(menus[m].title);
        EXPECT_EQ(bar->GetMenuLabel(m), menus[m].title);
        EXPECT_TRUE(bar->IsEnabledTop(m));
        expectItems(bar->GetMenu(m), menus[m].items);
    }
}

wxImage pictureOf(const wxBitmapBundle& bundle) {
    return bundle.GetBitmap(wxSize(22, 22)).ConvertToImage();
}

bool samePicture(const wxImage& a, const wxImage& b) {
    if (!samePixels(a, b) || a.HasAlpha() != b.HasAlpha())
        return false;
    if (!a.HasAlpha())
        return true;
    const size_t n = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    return std::equal(a.GetAlpha(), a.GetAlpha() + n, b.GetAlpha());
}

TEST(MenuBar, ItemsShowTheirToolsPictures) {
    const std::pair<int, int> menuAndTool[] = {
        {1006, 1029}, {1007, 1030}, {1008, 1032}, {1084, 1036}, {1085, 1038}, {1016, 1040},
        {1017, 1043}, {1018, 1044}, {1019, 1045}, {1071, 1042}, {1010, 1053}, {1011, 1058},
    };
    FrameDriver ui;
    for (const auto& [menuId, toolId] : menuAndTool) {
        SCOPED_TRACE(menuId);
        wxMenuItem* item = ui->WxMenuBar1->FindItem(menuId);
        wxToolBarToolBase* tool = ui->WxToolBar1->FindById(toolId);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(item->GetBitmapBundle().GetDefaultSize(), wxSize(22, 22));
        EXPECT_TRUE(samePicture(pictureOf(item->GetBitmapBundle()),
                                pictureOf(tool->GetNormalBitmapBundle())));
    }
    // The ellipse has a picture of its own and no tool.
    wxMenuItem* ellipse = ui->WxMenuBar1->FindItem(1072);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->GetBitmapBundle().GetDefaultSize(), wxSize(22, 22));
    EXPECT_FALSE(samePicture(pictureOf(ellipse->GetBitmapBundle()),
                             pictureOf(ui->WxMenuBar1->FindItem(1018)->GetBitmapBundle())));
    EXPECT_EQ(ui->WxToolBar1->FindById(1072), nullptr);
}

// ---------------------------------------------------------------------------
// Routing: what each identifier does.

int aboutWindows() {
    int n = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (dynamic_cast<AboutFrm*>(w) && !wxTheApp->IsScheduledForDestruction(w))
            ++n;
    return n;
}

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
    int style = 0;
    int bgstyle = 0;
    int width = 0;
    int r = 0;
    bool toggled = false;
    int foregroundDialogs = 0; // dgFgcol shown
    int backgroundDialogs = 0; // dgBgcol shown
    int fileDialogs = 0;
    int aboutWindows = 0;
    bool repainted = false;
};

enum class Effect {
    ChooseTool,
    NewDrawing,
    Save,
    StepBack,
    StepForward,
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

enum class Source { Menu, Tool, Toggle, Spin, Unrouted };

struct Route {
    int id;
    Source source;
    Effect effect;
    int value;          // tool, style code or spin value
    const char* status; // for tools
};

void PrintTo(const Route& r, std::ostream* os) {
    *os << "id " << r.id;
}

const Route routes[] = {
    {1006, Source::Menu, Effect::NewDrawing, 0, nullptr},
    {1029, Source::Tool, Effect::NewDrawing, 0, nullptr},
    {1007, Source::Menu, Effect::Save, 0, nullptr},
    {1030, Source::Tool, Effect::Save, 0, nullptr},
    {1084, Source::Menu, Effect::StepBack, 0, nullptr},
    {1036, Source::Tool, Effect::StepBack, 0, nullptr},
    {1085, Source::Menu, Effect::StepForward, 0, nullptr},
    {1038, Source::Tool, Effect::StepForward, 0, nullptr},
    {1016, Source::Menu, Effect::ChooseTool, OmbrelFrm::line, "Selected tool: Line"},
    {1040, Source::Tool, Effect::ChooseTool, OmbrelFrm::line, "Selected tool: Line"},
    {1017, Source::Menu, Effect::ChooseTool, OmbrelFrm::rectangle, "Selected tool: Rectangle"},
    {1043, Source::Tool, Effect::ChooseTool, OmbrelFrm::rectangle, "Selected tool: Rectangle"},
    {1018, Source::Menu, Effect::ChooseTool, OmbrelFrm::circle, "Selected tool: Circle"},
    {1044, Source::Tool, Effect::ChooseTool, OmbrelFrm::circle, "Selected tool: Circle"},
    {1019, Source::Menu, Effect::ChooseTool, OmbrelFrm::polygon, "Selected tool: Polygon"},
    {1045, Source::Tool, Effect::ChooseTool, OmbrelFrm::polygon, "Selected tool: Polygon"},
    {1071, Source::Menu, Effect::ChooseTool, OmbrelFrm::rrect, "Selected tool: Round Rectangle"},
    {1042, Source::Tool, Effect::ChooseTool, OmbrelFrm::rrect, "Selected tool: Round Rectangle"},
    {1072, Source::Menu, Effect::ChooseTool, OmbrelFrm::ellipse, "Selected tool: Ellipse"},
    {1047, Source::Toggle, Effect::EditMode, 0, nullptr},
    {1010, Source::Menu, Effect::ForegroundDialog, 0, nullptr},
    {1053, Source::Tool, Effect::ForegroundDialog, 0, nullptr},
    {1011, Source::Menu, Effect::BackgroundDialog, 0, nullptr},
    {1058, Source::Tool, Effect::BackgroundDialog, 0, nullptr},
    {1050, Source::Spin, Effect::PenWidth, 9, nullptr},
    {1061, Source::Spin, Effect::Round, 33, nullptr},
    {1013, Source::Menu, Effect::PenStyle, 100, nullptr},
    {1062, Source::Menu, Effect::PenStyle, 106, nullptr},
    {1063, Source::Menu, Effect::PenStyle, 101, nullptr},
    {1064, Source::Menu, Effect::PenStyle, 102, nullptr},
    {1065, Source::Menu, Effect::PenStyle, 104, nullptr},
    {1066, Source::Menu, Effect::PenStyle, 104, nullptr},
    {1067, Source::Menu, Effect::PenStyle, 110, nullptr},
    {1068, Source::Menu, Effect::PenStyle, 114, nullptr},
    {1069, Source::Menu, Effect::PenStyle, 115, nullptr},
    {1070, Source::Menu, Effect::PenStyle, 116, nullptr},
    {1077, Source::Menu, Effect::FillStyle, 100, nullptr},
    {1078, Source::Menu, Effect::FillStyle, 106, nullptr},
    {1079, Source::Menu, Effect::FillStyle, 110, nullptr},
    {1080, Source::Menu, Effect::FillStyle, 114, nullptr},
    {1081, Source::Menu, Effect::FillStyle, 115, nullptr},
    {1082, Source::Menu, Effect::FillStyle, 116, nullptr},
    {1005, Source::Menu, Effect::About, 0, nullptr},
    // Submenu holders, swatches, canvas, toolbar and status bar run nothing.
    {1009, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {1012, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {1076, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {1051, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {1057, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {1020, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {1023, Source::Unrouted, Effect::Nothing, 0, nullptr},
    {1041, Source::Unrouted, Effect::Nothing, 0, nullptr},
};

class Routing {
public:
    Routing() {
        // Two rectangles, the second selected; a status text of our own.
        ui->tool = OmbrelFrm::rectangle;
        ui.drag({{40, 40}, {40, 40}, {140, 120}});
        ui.drag({{200, 40}, {200, 40}, {300, 120}});
        ui->SB->SetStatusText("before", 0);
        secondShape = ui->arrObj[1];
    }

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
        if (Object* second = stillThere(secondShape)) {
            o.style = second->style;
            o.bgstyle = second->bgstyle;
            o.width = second->width;
            o.r = second->r;
        }
        o.toggled = ui->WxToggleButton1->GetValue();
        o.fileDialogs = answers.fileDialogsShown;
        o.aboutWindows = aboutWindows();
        return o;
    }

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
        case Source::Tool:
        case Source::Unrouted:
            ui.command(route.id);
            break;
        }
    }

    FrameDriver ui;
    ModalAnswers answers; // colour and file dialogs are cancelled
    Object* secondShape = nullptr;
};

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
    EXPECT_EQ(seen.aboutWindows, expected.aboutWindows);
    EXPECT_EQ(seen.repainted, expected.repainted);
}

TEST(Routing, EveryIdentifierReachesItsHandler) {
    for (const Route& route : routes) {
        SCOPED_TRACE(testing::PrintToString(route));
        Routing r;
        if (route.effect == Effect::StepForward)
            r.ui.command(1036); // something to bring back
        // The style commands must show a change: start from other codes.
        r.secondShape->style = r.secondShape->bgstyle = route.value == 106 ? 100 : 106;

        Observed expected = r.observe();
        PictureWatch watch(r.ui);
        r.send(route);
        Observed seen = r.observe();
        seen.repainted = watch.repainted();
        if (r.answers.colourDialogsShown > 0) {
            (r.answers.lastColourDialog == r.ui->dgFgcol ? seen.foregroundDialogs
                                                         : seen.backgroundDialogs) =
                r.answers.colourDialogsShown;
        }

        switch (route.effect) {
        case Effect::ChooseTool:
            expected.tool = route.value;
            expected.status = route.status;
            break;
        case Effect::NewDrawing:
            expected.itemsCount = -1;
            expected.backCount = 0;
            expected.repainted = true;
            expected.style = expected.bgstyle = expected.width = expected.r = -1;
            break;
        case Effect::Save:
            expected.fileDialogs += 1;
            expected.status = "Saving...";
            break;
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
        case Effect::ForegroundDialog:
            expected.foregroundDialogs = 1;
            break;
        case Effect::BackgroundDialog:
            expected.backgroundDialogs = 1;
            break;
        case Effect::PenStyle:
            expected.style = route.value;
            expected.repainted = true;
            break;
        case Effect::FillStyle:
            expected.bgstyle = route.value;
            expected.repainted = true;
            break;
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
        closeAboutWindows();
    }
}

TEST(Routing, ExitAndTheCloseToolCloseTheWindow) {
    for (const Route& route : {Route{1008, Source::Menu, Effect::Nothing, 0, nullptr},
                               Route{1032, Source::Tool, Effect::Nothing, 0, nullptr}}) {
        SCOPED_TRACE(route.id);
        auto* frame = new OmbrelFrm(nullptr);
        frame->Show(true);
        FrameDriver::pump();
        if (route.source == Source::Menu) {
            EXPECT_TRUE(frame->ProcessCommand(route.id));
        } else {
            wxCommandEvent event(wxEVT_MENU, route.id);
            event.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(event);
        }
        FrameDriver::pump();
        EXPECT_TRUE(wxTopLevelWindows.Find(frame) == nullptr);
    }
}

TEST(EditMenu, BackAndUndoStayEnabledAndDoNothingWhenThereIsNothingToMove) {
    FrameDriver ui;
    wxMenuBar* bar = ui->WxMenuBar1;
    EXPECT_FALSE(ui->WxToolBar1->GetToolEnabled(1036));
    EXPECT_FALSE(ui->WxToolBar1->GetToolEnabled(1038));
    EXPECT_TRUE(bar->IsEnabled(1084));
    EXPECT_TRUE(bar->IsEnabled(1085));
    for (int id : {1084, 1085}) {
        PictureWatch watch(ui);
        EXPECT_TRUE(ui->ProcessCommand(id));
        EXPECT_EQ(ui->itemsCount, -1);
        EXPECT_EQ(ui->backCount, 0);
        EXPECT_FALSE(watch.repainted()) << id;
    }

    ui.drag({{20, 20}, {20, 20}, {120, 20}});
    ASSERT_TRUE(ui->WxToolBar1->GetToolEnabled(1036));
    EXPECT_TRUE(ui->ProcessCommand(1084));
    EXPECT_EQ(ui->itemsCount, -1);
    EXPECT_EQ(ui->backCount, 1);
    EXPECT_FALSE(ui->WxToolBar1->GetToolEnabled(1036));
    EXPECT_TRUE(bar->IsEnabled(1084));
    // Back again: the drawing is empty, nothing moves.
    PictureWatch watch(ui);
    EXPECT_TRUE(ui->ProcessCommand(1084));
    EXPECT_EQ(ui->backCount, 1);
    EXPECT_FALSE(watch.repainted());

    EXPECT_TRUE(ui->ProcessCommand(1085));
    EXPECT_EQ(ui->itemsCount, 0);
    EXPECT_EQ(ui->backCount, 0);
    EXPECT_FALSE(ui->WxToolBar1->GetToolEnabled(1038));
    EXPECT_TRUE(bar->IsEnabled(1085));
    EXPECT_EQ(pixelAt(ui.shown(), 70, 20), *wxBLACK);
}

TEST(AddMenu, EllipseDrawsEllipses) {
    FrameDriver ui;
    ui.toggleEditMode(); // the ellipse command also leaves edit mode
    EXPECT_TRUE(ui->ProcessCommand(1072));
    EXPECT_EQ(ui->SB->GetStatusText(0), "Selected tool: Ellipse");
    EXPECT_FALSE(ui->WxToggleButton1->GetValue());
    ui.drag({{40, 40}, {40, 40}, {200, 120}});
    ASSERT_NE(dynamic_cast<Ellip*>(ui->selectedShape()), nullptr);
    const wxImage shown = ui.shown();
    EXPECT_EQ(pixelAt(shown, 40, 80), *wxBLACK);  // left end of the outline
    EXPECT_EQ(pixelAt(shown, 120, 40), *wxBLACK); // top of the outline
    EXPECT_EQ(pixelAt(shown, 120, 80), *wxBLACK); // filled with the black fill
    EXPECT_EQ(pixelAt(shown, 42, 42), *wxWHITE);  // the box's corner stays empty
    EXPECT_EQ(pixelAt(shown, 197, 117), *wxWHITE);
}

TEST(FileMenu, NewKeepsTheEditToggleAndClearsTheDrawing) {
    FrameDriver ui;
    ui.drag({{20, 20}, {20, 20}, {120, 20}});
    ui.toggleEditMode();
    EXPECT_TRUE(ui->ProcessCommand(1006));
    EXPECT_TRUE(ui->WxToggleButton1->GetValue());
    EXPECT_EQ(OmbrelFrm::select, 1);
    EXPECT_EQ(ui->itemsCount, -1);
    const wxImage shown = ui.shown();
    EXPECT_EQ(pixelAt(shown, 70, 20), *wxWHITE);
    EXPECT_EQ(pixelAt(shown, 20, 20), *wxWHITE); // no anchor left either
}

} // namespace
