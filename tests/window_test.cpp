// The main window as it opens: title, size, toolbar, the controls on it, the
// status bar, the starting state, and the drawing area that covers the client
// area at every size.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <vector>
#include <wx/colordlg.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>

#include "frame/DrawingArea.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Screen.h"
#include "tests/support/StderrWatch.h"
#include "tests/support/Toolbar.h"

namespace {

// Checks Ombrel's main window against fixed expectations. Nearly every test builds its own
// FrameDriver, reads the frame's widgets through it, and sends commands or drags where behaviour
// matters. The expected toolbar is a table of kinds and ids, which one test walks by position,
// while controlField turns a control's id into the frame member that must sit there. Tests that
// resize the window or look at the screen wait or pump events before they compare, because the
// toolkit applies such changes later.
enum class Item { Tool, Separator, Control };

// Which fields count depends on the kind: a separator is checked for its kind alone, so its 0 and
// empty text are fillers, and a control's shortHelp is not compared. Only tools use all three.
struct ToolbarEntry {
    Item kind;
    int id;
    const char* shortHelp;
};

// The toolbar, left to right.
const ToolbarEntry toolbarLayout[] = {
    {Item::Tool, ID_TOOL_NEW_1029, "New document"},
    {Item::Tool, ID_TOOL_SAVE_1030, "Save to file"},
    {Item::Tool, ID_TOOL_CLOSE_1032, "Close program"},
    {Item::Separator, 0, ""},
    {Item::Tool, ID_TOOL_BACK_1036, "Back"},
    {Item::Tool, ID_TOOL_UNDO_1038, "Undo"},
    {Item::Separator, 0, ""},
    {Item::Tool, ID_TOOL_LINE_1040, "Line"},
    {Item::Tool, ID_TOOL_RECTANGLE_1043, "Rectangle"},
    {Item::Tool, ID_TOOL_ROUNDRECTANGLE_1042, "Round Rectangle"},
    {Item::Tool, ID_TOOL_CIRCLE_1044, "Circle"},
    {Item::Tool, ID_TOOL_PEN_1045, "Pen"},
    {Item::Separator, 0, ""},
    {Item::Control, ID_WXTOGGLEBUTTON1_1047, ""},
    {Item::Control, ID_PENWIDTH_1050, ""},
    {Item::Separator, 0, ""},
    {Item::Control, ID_BGCOL_1051, ""},
    {Item::Tool, ID_TOOL_BACKGROUND_1053, "Background"},
    {Item::Separator, 0, ""},
    {Item::Control, ID_FGCOL_1057, ""},
    {Item::Tool, ID_TOOL_FOREGROUND_1058, "Foreground"},
    {Item::Separator, 0, ""},
    {Item::Control, ID_ROUNDSPIN_1061, ""},
};

// The table is constant and exists before any frame does, so it can hold ids but no widget
// pointers; this looks the pointer up in the frame under test. An id without a case gives nullptr,
// which fails the comparison with the control found on the bar, so a new control in the table
// needs a case here too.
wxWindow* controlField(OmbrelFrm& frame, int id) {
    switch (id) {
    case ID_WXTOGGLEBUTTON1_1047:
        return frame.WxToggleButton1;
    case ID_PENWIDTH_1050:
        return frame.penWidth;
    case ID_BGCOL_1051:
        return frame.BGCOL;
    case ID_FGCOL_1057:
        return frame.FGCOL;
    case ID_ROUNDSPIN_1061:
        return frame.RoundSpin;
    default:
        return nullptr;
    }
}

// A child's position is relative to its parent's client area, so position 0,0 together with an
// equal size means that no strip is left uncovered on any side.
bool canvasCoversClientArea(OmbrelFrm& frame) {
    return frame.paintspace->GetPosition() == wxPoint(0, 0) &&
           frame.paintspace->GetSize() == frame.GetClientSize();
}

} // namespace

TEST(Window, OpensTitledAtItsSizeCentredOnTheScreen) {
    FrameDriver ui;
    EXPECT_EQ(ui->GetTitle(), "Ombrel 1.0");
    EXPECT_EQ(ui->GetSize(), wxSize(800, 600));
    const wxRect screen = wxDisplay(ui.operator->()).GetGeometry();
    // Worked example: on a 1280 by 1024 screen at 0,0 the window must stand at 240,212. The
    // screen's own origin is added because a display need not start at 0,0, and the division drops
    // an odd pixel.
    EXPECT_EQ(ui->GetScreenPosition(),
              wxPoint(screen.x + (screen.width - 800) / 2, screen.y + (screen.height - 600) / 2));
    EXPECT_TRUE(ui->IsShown());
}

TEST(Window, ToolbarHoldsItsToolsAndControlsInOrder) {
    FrameDriver ui;
    wxToolBar* bar = ui->WxToolBar1;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ui->GetToolBar(), bar);
    EXPECT_EQ(bar->GetId(), ID_WXTOOLBAR1_1023);
    EXPECT_TRUE(bar->HasFlag(wxTB_HORIZONTAL));
    EXPECT_EQ(bar->GetToolBitmapSize(), wxSize(22, 22));
    EXPECT_EQ(bar->GetToolSeparation(), 25);

    const size_t count = sizeof toolbarLayout / sizeof toolbarLayout[0];
    // Fatal on a mismatch, because the loop below pairs table rows with toolbar positions, and one
    // extra or missing item would shift every later pair.
    ASSERT_EQ(bar->GetToolsCount(), count);
    for (size_t pos = 0; pos < count; ++pos) {
        const ToolbarEntry& want = toolbarLayout[pos];
        const wxToolBarToolBase* item = bar->GetToolByPos(static_cast<int>(pos));
        ASSERT_NE(item, nullptr) << "position " << pos;
        SCOPED_TRACE(testing::Message() << "position " << pos << ", id " << want.id);
        switch (want.kind) {
        case Item::Separator:
            EXPECT_TRUE(item->IsSeparator());
            break;
        case Item::Control:
            // Stops the test here if the item is of another kind, since GetControl is only
            // meaningful for a control item.
            ASSERT_TRUE(item->IsControl());
            EXPECT_EQ(item->GetId(), want.id);
            // Compares pointers, not just ids, so the frame's member is proved to be the very
            // widget on the bar.
            EXPECT_EQ(item->GetControl(), controlField(ui.frame(), want.id));
            EXPECT_EQ(item->GetControl()->GetParent(), bar);
            break;
        case Item::Tool: {
            ASSERT_TRUE(item->IsButton());
            EXPECT_EQ(item->GetId(), want.id);
            EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
            EXPECT_EQ(item->GetShortHelp(), want.shortHelp);
            EXPECT_EQ(item->GetLongHelp(), "");
            EXPECT_EQ(item->GetLabel(), "");
            EXPECT_EQ(item->GetNormalBitmap().GetSize(), wxSize(22, 22));
            // Only the two history tools start greyed out.
            const bool history = want.id == ID_TOOL_BACK_1036 || want.id == ID_TOOL_UNDO_1038;
            EXPECT_EQ(bar->GetToolEnabled(want.id), !history);
            // The enabled state is asked for twice, from the bar by id and from the item itself,
            // and both answers must agree with the table.
            EXPECT_EQ(item->IsEnabled(), !history);
            break;
        }
        }
    }
}

TEST(Window, SpinControlsOfferTheirRangesAndStartValues) {
    struct Spin {
        wxSpinCtrl* control;
        int id, min, max, initial;
        const char* tooltip;
    };
    FrameDriver ui;
    // Filled after the frame is built, because the rows copy its control pointers. The numbers are
    // minimum, maximum and start value, in the order of the struct's fields.
    const Spin spins[] = {{ui->penWidth, ID_PENWIDTH_1050, 1, 100, 1, "Pen width"},
                          {ui->RoundSpin, ID_ROUNDSPIN_1061, 0, 100, 8, "Round"}};
    for (const Spin& s : spins) {
        SCOPED_TRACE(s.tooltip);
        ASSERT_NE(s.control, nullptr);
        EXPECT_EQ(s.control->GetId(), s.id);
        EXPECT_EQ(s.control->GetMin(), s.min);
        EXPECT_EQ(s.control->GetMax(), s.max);
        // Must come before the SetValue calls below, which overwrite the start value.
        EXPECT_EQ(s.control->GetValue(), s.initial);
        EXPECT_EQ(s.control->GetToolTipText(), s.tooltip);
        EXPECT_EQ(s.control->GetName(), "wxSpinCtrl");
        // The values stop at the bounds.
        s.control->SetValue(s.max + 1);
        // For both controls 101 is asked for and 100 must remain.
        EXPECT_EQ(s.control->GetValue(), s.max);
        s.control->SetValue(s.min - 1);
        // The pen width is asked for 0 and must stay at 1; the rounding is asked for -1 and must
        // stay at 0.
        EXPECT_EQ(s.control->GetValue(), s.min);
    }
}

TEST(Window, SwatchesAreBlackAndReadOnly) {
    FrameDriver ui;
    const std::pair<wxTextCtrl*, const char*> swatches[] = {{ui->BGCOL, "BGCOL"},
                                                            {ui->FGCOL, "FGCOL"}};
    for (const auto& [swatch, name] : swatches) {
        SCOPED_TRACE(name);
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->GetName(), name);
        // The colour is checked as the field's background, since its text stays empty.
        EXPECT_EQ(swatch->GetBackgroundColour(), *wxBLACK);
        EXPECT_FALSE(swatch->IsEditable());
        EXPECT_EQ(swatch->GetValue(), "");
    }
}

TEST(Window, EditToggleStartsReleased) {
    FrameDriver ui;
    wxToggleButton* toggle = ui->WxToggleButton1;
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->GetId(), ID_WXTOGGLEBUTTON1_1047);
    EXPECT_FALSE(toggle->GetValue());
    EXPECT_EQ(toggle->GetLabel(), "Edit Objects");
    EXPECT_EQ(toggle->GetToolTipText(), "Allow edit mode");
    EXPECT_EQ(toggle->GetName(), "WxToggleButton1");
}

TEST(Window, StatusBarHasOneEmptyFieldAndItsTooltip) {
    FrameDriver ui;
    wxStatusBar* bar = ui->SB;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ui->GetStatusBar(), bar);
    EXPECT_EQ(bar->GetId(), ID_SB_1041);
    EXPECT_TRUE(bar->HasFlag(wxST_SIZEGRIP));
    EXPECT_EQ(bar->GetFieldsCount(), 1);
    EXPECT_EQ(bar->GetStatusText(0), "");
    EXPECT_EQ(bar->GetToolTipText(), "Text");
}

// However small the window gets, showing a status text makes the toolkit
// print nothing (it once refreshed a field of negative size, and pixman
// complained), and the text is kept for when the window grows again.
TEST(Window, StatusTextsAtAnySizePrintNothingAndAreKept) {
    FrameDriver ui;
    // Two tools take turns so that each command changes the text, even across sizes: the last text
    // at one size is the Polygon one, and the next size begins with Rectangle.
    const struct {
        int tool;
        const char* text;
    } tools[] = {{ID_TOOL_RECTANGLE_1043, "Selected tool: Rectangle"},
                 {ID_TOOL_PEN_1045, "Selected tool: Polygon"}};
    for (const wxSize size : {wxSize(1, 1), wxSize(8, 40), wxSize(30, 60), wxSize(60, 90),
                              wxSize(120, 120), wxSize(800, 600)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        ui->SetSize(size);
        // Lets the resize settle before a watch starts, so that only output from showing the text
        // is counted.
        FrameDriver::pump();
        for (const auto& tool : tools) {
            // A fresh watch for each tool ties any message to one size and one text.
            StderrWatch watch;
            // Without a working watch, the empty result expected below would prove nothing.
            ASSERT_TRUE(watch.watching());
            ui.command(tool.tool);
            // The status bar is redrawn from the event loop, so events must run before the watch
            // stops or a message printed while drawing would be missed.
            FrameDriver::pump();
            EXPECT_EQ(watch.stop(), "");
            EXPECT_EQ(ui->SB->GetStatusText(0), tool.text);
        }
    }
}

TEST(Window, StartsWithTheLineToolAndAnEmptyDrawing) {
    FrameDriver ui;
    EXPECT_EQ(ui->tool, OmbrelFrm::line);
    EXPECT_EQ(OmbrelFrm::select, -1);
    // An empty drawing has itemsCount at -1, not 0, unlike backCount and arrSize. These values are
    // read through the class and not through this frame, so they must be at their start whichever
    // tests ran earlier in the same process.
    EXPECT_EQ(OmbrelFrm::itemsCount, -1);
    EXPECT_EQ(OmbrelFrm::backCount, 0);
    EXPECT_EQ(OmbrelFrm::arrSize, 0);
    EXPECT_EQ(OmbrelFrm::selObj, -1);
    EXPECT_EQ(OmbrelFrm::lastSelObj, -1);
    EXPECT_FALSE(ui->nowDraw);
    // Nothing has been rendered yet.
    EXPECT_FALSE(ui->paintspace->picture().IsOk());
}

// GTK's file and colour choosers are slow to build: the window opens without
// them, and each dialog builds its GTK part the first time it is used, with
// the title, file name, formats and colour it had from the start.
TEST(Window, OpensBeforeItsDialogsAreBuiltAndBuildsEachAtItsFirstUse) {
    FrameDriver ui;
    // A null handle means that the wxWidgets object exists but its GTK widget has not been made.
    for (wxDialog* dialog :
         std::initializer_list<wxDialog*>{ui->svDialog, ui->opDialog, ui->dgFgcol, ui->dgBgcol})
        EXPECT_EQ(dialog->GetHandle(), nullptr);
    EXPECT_EQ(ui->svDialog->GetMessage(), "Choose a file");
    EXPECT_EQ(ui->opDialog->GetMessage(), "Open a drawing");
    const wxColour red(255, 0, 0);
    // Set while the dialog has no GTK part, so that finding red again after the first use shows
    // that building it kept the earlier colour.
    ui->dgBgcol->GetColourData().SetColour(red);

    ModalAnswers answers;
    std::vector<wxFileDialog*> shown;
    // Runs while the dialog is being shown, and by then its GTK part must exist.
    answers.onFileDialog = [&](wxFileDialog* dialog) {
        shown.push_back(dialog);
        EXPECT_NE(dialog->GetHandle(), nullptr);
    };
    ui.command(ID_MNU_SAVE_1007); // cancelled
    // Exactly one dialog may have appeared, the save one. The check is fatal because the GTK calls
    // below need its handle.
    ASSERT_EQ(shown, std::vector<wxFileDialog*>{ui->svDialog});
    auto* chooser = GTK_FILE_CHOOSER(ui->svDialog->GetHandle());
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Choose a file");
    // GTK hands over a newly allocated string, which the caller must release with g_free.
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    EXPECT_STREQ(name, "untitled.bmp");
    g_free(name);
    EXPECT_EQ(ui->svDialog->GetFilterIndex(), 0);
    // Using one dialog must not build the others.
    EXPECT_EQ(ui->opDialog->GetHandle(), nullptr);
    EXPECT_EQ(ui->dgFgcol->GetHandle(), nullptr);

    answers.cancelColour();
    ui.command(ID_MNU_SETBACKGROUND_1011);
    EXPECT_EQ(answers.lastColourDialog, ui->dgBgcol);
    ASSERT_NE(ui->dgBgcol->GetHandle(), nullptr);
    // The answer was a cancel, so this is still the colour set at the top of the test.
    EXPECT_EQ(ui->dgBgcol->GetColourData().GetColour(), red);
    EXPECT_EQ(ui->dgFgcol->GetHandle(), nullptr);
}

TEST(Window, CanvasCoversTheClientAreaFromTheStart) {
    FrameDriver ui;
    EXPECT_EQ(ui->paintspace->GetId(), ID_PAINTSPACE_1020);
    EXPECT_EQ(ui->paintspace->GetParent(), ui.operator->());
    // Besides the canvas, the toolbar and the status bar are the window's only children.
    int children = 0;
    // Dialogs owned by the frame also appear among its children, so top-level windows are left out
    // of the count.
    for (wxWindow* child : ui->GetChildren())
        if (!child->IsTopLevel())
            ++children;
    EXPECT_EQ(children, 3);
    // Its creation size (295 by 253) is gone once the window is laid out.
    EXPECT_NE(ui->paintspace->GetSize(), wxSize(295, 253));
    EXPECT_TRUE(canvasCoversClientArea(ui.frame()))
        << "canvas at " << ui->paintspace->GetPosition().x << "," << ui->paintspace->GetPosition().y
        << " size " << ui->paintspace->GetSize().x << "x" << ui->paintspace->GetSize().y
        << ", client area " << ui->GetClientSize().x << "x" << ui->GetClientSize().y;
    EXPECT_EQ(ui->paintspace->GetScreenPosition(), ui->ClientToScreen(wxPoint(0, 0)));
}

// Without a window manager the window cannot be maximised; growing it over the
// whole screen is the same for the layout.
TEST(Window, GrownWindowShowsTheDrawingUpToTheLowerRightCorner) {
    // A true result means that the test was run on a display of its own, and nothing is left to do
    // in this process.
    if (rerunOnOwnDisplay())
        return;
    FrameDriver ui;
    const wxSize before = ui->GetClientSize();
    ui->SetSize(wxDisplay(ui.operator->()).GetClientArea());
    // The new size arrives some time after SetSize, so the test waits until both sides have grown.
    // Everything below is computed from the grown size, hence the fatal check.
    ASSERT_TRUE(waitForClientSize(
        ui, [&](wxSize client) { return client.x > before.x && client.y > before.y; }))
        << "client area " << ui->GetClientSize().x << "x" << ui->GetClientSize().y;

    // A line drawn close to the lower right corner of the grown window.
    const wxSize client = ui->GetClientSize();
    const int y = client.y - 6;
    // The line tool is the starting tool, so no command is needed first. With a client area of
    // 1280 by 900, the line runs from 1220,894 to 1272,894.
    ui.drag({{client.x - 60, y}, {client.x - 60, y}, {client.x - 8, y}});

    const wxImage shown = ui.shown();
    ASSERT_EQ(shown.GetSize(), client);
    // Lies on the line, between its ends at 60 and 8 pixels from the right edge.
    EXPECT_EQ(pixelAt(shown, client.x - 30, y), *wxBLACK);
    // The corner pixel is 7 pixels right of the line's end and 5 below it, so it must still be
    // background.
    EXPECT_EQ(pixelAt(shown, client.x - 1, client.y - 1), *wxWHITE);
    // Three pixels above the line must be white, as the pen is 1 wide at the start.
    EXPECT_EQ(pixelAt(shown, client.x - 30, y - 3), *wxWHITE);

    // And the screen shows exactly that picture over the whole client area.
    EXPECT_EQ(ui->paintspace->GetScreenPosition(), ui->ClientToScreen(wxPoint(0, 0)));
    // Painting reaches the screen later than the picture is drawn, so the screen is compared
    // repeatedly until it matches.
    EXPECT_TRUE(waitUntil([&] { return samePixels(canvasOnScreen(ui), shown); }));
    const wxImage screen = canvasOnScreen(ui);
    ASSERT_EQ(screen.GetSize(), client);
    EXPECT_EQ(pixelAt(screen, client.x - 30, y), *wxBLACK);
    EXPECT_EQ(pixelAt(screen, client.x - 1, client.y - 1), *wxWHITE);

    // Shrinking keeps the canvas over the whole client area as well.
    ui->SetSize(640, 480);
    // The window opens 800 wide and was then grown, so a client width under 800 shows that the
    // shrink has taken effect.
    EXPECT_TRUE(waitForClientSize(ui, [](wxSize client) { return client.x < 800; }));
    EXPECT_TRUE(canvasCoversClientArea(ui.frame()));
}

// The toggle's label and the spin controls' digits grow with the desktop's font.
TEST(Window, EveryToolbarItemFitsTheWindowWithTheFontsDesktopsUse) {
    expectEveryToolbarItemFits();
}
