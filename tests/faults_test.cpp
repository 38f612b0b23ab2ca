// Bad input and faults on the real main window: a client area of no or one
// pixel, commands arriving in the middle of a drag, saves that fail or replace
// a file, and a freehand stroke of 100,000 vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "frame/DrawingArea.h"
#include "tests/support/BmpReader.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Scratch.h"
#include "tests/support/Screen.h"

namespace {

// The store's own rules, whatever happened before: live entries hold distinct
// shapes, counters in range, a free entry after the last shape, and no shape in
// progress when there is none.
::testing::AssertionResult storeIsConsistent(OmbrelFrm& frame) {
    const int items = OmbrelFrm::itemsCount, backs = OmbrelFrm::backCount;
    if (items < -1 || (items >= 0 && items + 1 >= OmbrelFrm::arrSize))
        return ::testing::AssertionFailure()
               << "itemsCount " << items << " leaves no free entry in " << OmbrelFrm::arrSize;
    if (backs < 0 || backs > OmbrelFrm::backLimit)
        return ::testing::AssertionFailure() << "backCount " << backs;
    std::set<Object*> seen;
    for (int i = 0; i <= items; ++i)
        if (!frame.arrObj[i] || !seen.insert(frame.arrObj[i]).second)
            return ::testing::AssertionFailure() << "drawing entry " << i << " empty or repeated";
    for (int g = 0; g < backs; ++g)
        if (!frame.arrBack[g] || !seen.insert(frame.arrBack[g]).second)
            return ::testing::AssertionFailure() << "stack entry " << g << " empty or repeated";
    if (OmbrelFrm::selObj < -1 || OmbrelFrm::lastSelObj < -1)
        return ::testing::AssertionFailure() << "selection index below -1";
    if (frame.nowDraw && items < 0)
        return ::testing::AssertionFailure() << "a shape is being drawn in an empty drawing";
    return ::testing::AssertionSuccess();
}

wxString statusText(FrameDriver& ui) {
    return ui->SB->GetStatusText(0);
}

// ---------------------------------------------------------------------------
// A client area of no pixels, or one pixel high.

struct TinyCase {
    const char* name;
    void (*shrink)(OmbrelFrm&);
    bool empty; // no pixel at all
};

void PrintTo(const TinyCase& c, std::ostream* os) {
    *os << c.name;
}

class TinyClientArea : public testing::TestWithParam<TinyCase> {};

// Waits until the window system has settled the window's size.
void settleSize(FrameDriver& ui) {
    wxSize last(-1, -1);
    int same = 0;
    waitUntil([&] {
        const wxSize now = ui->GetClientSize();
        same = now == last ? same + 1 : 0;
        last = now;
        wxMilliSleep(5);
        return same >= 5;
    });
}

TEST_P(TinyClientArea, DrawingEditingHistoryAndSavingStayWhole) {
    const TinyCase& c = GetParam();
    FrameDriver ui;
    ScratchDir dir;
    ModalAnswers dialogs;
    // A first save puts the save dialog into the folder, so the next answer
    // needs no event processing (which would let the window system resize).
    ui.drag({{10, 10}, {20, 10}, {60, 40}}); // a shape from before the shrink
    dialogs.chooseFile(dir.path, "before.bmp");
    ui.command(ID_TOOL_SAVE_1030);
    ASSERT_TRUE(wxFileName::FileExists(dir.path + "/before.bmp"));
    const std::vector<unsigned char> beforeBytes = readFileBytes(dir.path + "/before.bmp");

    c.shrink(ui.frame());
    if (!c.empty)
        settleSize(ui);
    const wxSize client = ui->GetClientSize();
    if (c.empty) // until the window system answers, the window has no client area
        ASSERT_TRUE(client.x <= 0 || client.y <= 0) << client.x << "x" << client.y;
    else // the window keeps the width its menu bar needs, the height goes down to one pixel
        ASSERT_TRUE(client.x >= 1 && client.y == 1) << client.x << "x" << client.y;

    const PictureWatch watch(ui);
    // A line through pixel (0, 0), drawn, edited, stepped back and forth.
    ui.drag({{-6, 0}, {-6, 0}, {6, 0}});
    ASSERT_EQ(OmbrelFrm::itemsCount, 1);
    EXPECT_EQ(ui->arrObj[1]->startPoint.x, -6);
    EXPECT_EQ(ui->arrObj[1]->nextPoint.x, 6);
    ui.toggleEditMode();
    ui.drag({{6, 0}, {8, 0}}); // grabs the end anchor and moves it
    EXPECT_EQ(ui->arrObj[1]->nextPoint.x, 8);
    EXPECT_EQ(OmbrelFrm::lastSelObj, 1);
    ui.command(ID_TOOL_BACK_1036);
    ui.command(ID_TOOL_BACK_1036);
    EXPECT_EQ(OmbrelFrm::itemsCount, -1);
    EXPECT_EQ(OmbrelFrm::backCount, 2);
    ui.command(ID_TOOL_UNDO_1038);
    ui.command(ID_TOOL_UNDO_1038);
    EXPECT_EQ(OmbrelFrm::itemsCount, 1);
    EXPECT_TRUE(storeIsConsistent(ui.frame()));
    if (c.empty)
        EXPECT_FALSE(watch.repainted()) << "something was rendered into no pixels";
    else
        EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));

    dialogs.chooseFile(dir.path, "tiny.bmp");
    ui.command(ID_TOOL_SAVE_1030);
    EXPECT_EQ(dialogs.fileDialogsShown, 2);
    ASSERT_EQ(ui->GetClientSize(), client) << "the size changed while saving";
    const wxString path = dir.path + "/tiny.bmp";
    if (c.empty) {
        EXPECT_FALSE(wxFileName::Exists(path)) << "a picture of no pixels was written";
        EXPECT_EQ(readFileBytes(dir.path + "/before.bmp"), beforeBytes);
        EXPECT_EQ(statusText(ui), "Saving...");
    } else {
        wxImage saved;
        ASSERT_TRUE(saved.LoadFile(path, wxBITMAP_TYPE_BMP));
        EXPECT_EQ(saved.GetSize(), client);
        EXPECT_EQ(pixelAt(saved, 0, 0), *wxBLACK); // the line covers the first pixel
        if (client.x > 12) {
            EXPECT_EQ(pixelAt(saved, 12, 0), *wxWHITE);
        }
        EXPECT_EQ(statusText(ui), "Saved to: " + path);
    }

    ui.command(ID_MNU_NEW_1006);
    EXPECT_EQ(OmbrelFrm::itemsCount, -1);
    EXPECT_EQ(OmbrelFrm::backCount, 0);

    // Back to a usable size: the next rendering shows the drawing again.
    ui->SetSize(600, 400);
    settleSize(ui);
    ui.command(ID_MNU_LINE_1016);
    ui.drag({{30, 30}, {31, 30}, {90, 30}});
    ASSERT_TRUE(ui.shown().IsOk());
    EXPECT_EQ(ui.shown().GetSize(), ui->GetClientSize());
    EXPECT_EQ(pixelAt(ui.shown(), 60, 30), *wxBLACK);
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TinyClientArea,
    testing::Values(TinyCase{"NoPixels", [](OmbrelFrm& f) { f.SetSize(0, 0); }, true},
                    TinyCase{"OnePixelHigh", [](OmbrelFrm& f) { f.SetClientSize(1, 1); }, false}),
    [](const testing::TestParamInfo<TinyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Commands that arrive between two motions of a drag.

struct Expected {
    int items;    // itemsCount after the drag ends
    bool drawing; // nowDraw after the drag ends
    int tool;     // tool after the drag
    int lastKind; // 0 line, 1 rectangle: kind of the last shape
    Point lastStart, lastNext;
    void (*check)(Object&); // further checks on the first shape
};

struct BetweenCase {
    const char* name;
    void (*interrupt)(FrameDriver&);
    Expected expected;
    wxColour colour = *wxRED; // picked in a colour dialog
};

void PrintTo(const BetweenCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandDuringDrag : public testing::TestWithParam<BetweenCase> {};

// A line is dragged from (100, 100) to (150, 120); the command comes; the same
// button stays down through (200, 150) and (220, 160), then is let go.
TEST_P(CommandDuringDrag, StoreStaysConsistentAndTheDragGoesOnAsDocumented) {
    const BetweenCase& c = GetParam();
    FrameDriver ui;
    ModalAnswers dialogs;
    dialogs.pickColour(c.colour);
    ui.move(100, 100, Button::Left);
    ui.move(150, 120, Button::Left);
    Object* first = ui->arrObj[0];
    c.interrupt(ui);
    EXPECT_TRUE(storeIsConsistent(ui.frame()));
    ui.move(200, 150, Button::Left);
    ui.move(220, 160, Button::Left);
    ui.move(220, 160);
    EXPECT_TRUE(storeIsConsistent(ui.frame()));

    const Expected& e = c.expected;
    ASSERT_EQ(OmbrelFrm::itemsCount, e.items);
    EXPECT_EQ(ui->tool, e.tool);
    EXPECT_EQ(ui->nowDraw, e.drawing);
    if (e.items >= 0) {
        Object* last = ui->arrObj[e.items];
        EXPECT_EQ(last->startPoint.x, e.lastStart.x);
        EXPECT_EQ(last->startPoint.y, e.lastStart.y);
        EXPECT_EQ(last->nextPoint.x, e.lastNext.x);
        EXPECT_EQ(last->nextPoint.y, e.lastNext.y);
        if (e.lastKind == 0)
            EXPECT_NE(dynamic_cast<Line*>(last), nullptr);
        else
            EXPECT_NE(dynamic_cast<Rect*>(last), nullptr);
        if (e.check) {
            ASSERT_EQ(ui->arrObj[0], first) << "the first shape was replaced";
            e.check(*first);
        }
    }
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));

    // Whatever happened, history and editing still work on what is there.
    const int items = OmbrelFrm::itemsCount;
    ui.command(ID_MNU_BACK_1084);
    ui.command(ID_MNU_UNDO_1085);
    EXPECT_EQ(OmbrelFrm::itemsCount, items);
    ui.toggleEditMode();
    ui.toggleEditMode();
    ui.command(ID_MNU_LINE_1016);
    ui.drag({{5, 5}, {6, 5}, {40, 5}});
    EXPECT_EQ(OmbrelFrm::itemsCount, items + 1);
    EXPECT_EQ(OmbrelFrm::backCount, 0);
    EXPECT_TRUE(storeIsConsistent(ui.frame()));
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
}

const Point p100(100, 100), p150(150, 120), p200(200, 150), p220(220, 160);

INSTANTIATE_TEST_SUITE_P(
    Faults, CommandDuringDrag,
    testing::Values(
        // A tool ends the line where it was; the held button starts a rectangle.
        BetweenCase{"ToolChange",
                    [](FrameDriver& ui) { ui.command(ID_TOOL_RECTANGLE_1043); },
                    {1, false, OmbrelFrm::rectangle, 1, p200, p220,
                     [](Object& o) {
                         EXPECT_EQ(o.nextPoint.x, 150);
                         EXPECT_EQ(o.nextPoint.y, 120);
                     }}},
        // Back takes the unfinished line away; the held button starts a new line,
        // which discards the line on the stack.
        BetweenCase{"Back",
                    [](FrameDriver& ui) { ui.command(ID_TOOL_BACK_1036); },
                    {0, false, OmbrelFrm::line, 0, p200, p220, nullptr}},
        BetweenCase{"BackFromMenu",
                    [](FrameDriver& ui) { ui.command(ID_MNU_BACK_1084); },
                    {0, false, OmbrelFrm::line, 0, p200, p220, nullptr}},
        // Nothing is on the stack once a shape has begun: Undo changes nothing.
        BetweenCase{"Undo",
                    [](FrameDriver& ui) { ui.command(ID_MNU_UNDO_1085); },
                    {0, false, OmbrelFrm::line, 0, p100, p220, nullptr}},
        // New clears everything; the held button starts a new line.
        BetweenCase{"New",
                    [](FrameDriver& ui) { ui.command(ID_TOOL_NEW_1029); },
                    {0, false, OmbrelFrm::line, 0, p200, p220, nullptr}},
        // Edit mode: the rest of the drag searches for anchors and finds none; the
        // line counts as in progress until a drawing tool is chosen.
        BetweenCase{"EditToggle",
                    [](FrameDriver& ui) { ui.toggleEditMode(); },
                    {0, true, OmbrelFrm::selector, 0, p100, p150, nullptr}},
        // Attribute commands change the line being drawn, which goes on stretching.
        BetweenCase{
            "PenStyle",
            [](FrameDriver& ui) { ui.command(ID_MNU_DASH_1064); },
            {0, false, OmbrelFrm::line, 0, p100, p220, [](Object& o) { EXPECT_EQ(o.style, 102); }}},
        BetweenCase{"FillStyle",
                    [](FrameDriver& ui) { ui.command(ID_MNU_FILLCROSSHATCH_1080); },
                    {0, false, OmbrelFrm::line, 0, p100, p220,
                     [](Object& o) { EXPECT_EQ(o.bgstyle, 114); }}},
        BetweenCase{
            "PenWidth",
            [](FrameDriver& ui) { ui.setSpin(ID_PENWIDTH_1050, 7); },
            {0, false, OmbrelFrm::line, 0, p100, p220, [](Object& o) { EXPECT_EQ(o.width, 7); }}},
        BetweenCase{
            "Radius",
            [](FrameDriver& ui) { ui.setSpin(ID_ROUNDSPIN_1061, 30); },
            {0, false, OmbrelFrm::line, 0, p100, p220, [](Object& o) { EXPECT_EQ(o.r, 30); }}},
        BetweenCase{"PenColour",
                    [](FrameDriver& ui) { ui.command(ID_MNU_SETFOREGROUND_1010); },
                    {0, false, OmbrelFrm::line, 0, p100, p220,
                     [](Object& o) { EXPECT_EQ(o.fgcol, *wxRED); }}},
        BetweenCase{"FillColour",
                    [](FrameDriver& ui) { ui.command(ID_TOOL_FOREGROUND_1058); },
                    {0, false, OmbrelFrm::line, 0, p100, p220,
                     [](Object& o) { EXPECT_EQ(o.bgcol, *wxBLUE); }},
                    *wxBLUE},
        // A resize between two motions changes nothing in the store.
        BetweenCase{"Resize",
                    [](FrameDriver& ui) {
                        ui->SetSize(500, 400);
                        FrameDriver::pump();
                    },
                    {0, false, OmbrelFrm::line, 0, p100, p220, nullptr}}),
    [](const testing::TestParamInfo<BetweenCase>& info) { return std::string(info.param.name); });

// In edit mode a shape is grabbed by its end anchor; the command comes while
// the button is still down.
struct GrabCase {
    const char* name;
    int command;
    int itemsAfter;    // itemsCount after the command
    int selObjAfter;   // selObj once the drag has gone on
    bool grabbedMoves; // the grabbed shape still follows the pointer
};

void PrintTo(const GrabCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandDuringGrab : public testing::TestWithParam<GrabCase> {};

TEST_P(CommandDuringGrab, DrawingThatShrinksUnderTheGrabIsNotTouched) {
    const GrabCase& c = GetParam();
    FrameDriver ui;
    ui.drag({{20, 20}, {21, 20}, {80, 20}});
    ui.drag({{20, 60}, {21, 60}, {80, 60}});
    ui.toggleEditMode();
    ui.move(80, 60, Button::Left); // grabs shape 1 by its end anchor
    ASSERT_EQ(OmbrelFrm::selObj, 1);
    Object* grabbed = ui->arrObj[1];
    ui.command(c.command);
    EXPECT_EQ(OmbrelFrm::itemsCount, c.itemsAfter);
    EXPECT_TRUE(storeIsConsistent(ui.frame()));
    ui.move(90, 70, Button::Left);
    ui.move(95, 75, Button::Left);
    EXPECT_EQ(OmbrelFrm::selObj, c.selObjAfter);
    ui.move(95, 75);
    EXPECT_EQ(OmbrelFrm::selObj, -1);
    EXPECT_TRUE(storeIsConsistent(ui.frame()));
    if (c.grabbedMoves) {
        EXPECT_EQ(ui->arrObj[1], grabbed);
        EXPECT_EQ(grabbed->nextPoint.x, 95);
        EXPECT_EQ(OmbrelFrm::lastSelObj, 1);
    }
    if (c.command == ID_TOOL_BACK_1036) {
        // The shape taken back was not moved while on the stack, and comes back whole.
        ui.command(ID_TOOL_UNDO_1038);
        ASSERT_EQ(ui->arrObj[1], grabbed);
        EXPECT_EQ(grabbed->nextPoint.x, 80);
        EXPECT_EQ(grabbed->nextPoint.y, 60);
    }
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
}

INSTANTIATE_TEST_SUITE_P(Faults, CommandDuringGrab,
                         testing::Values(GrabCase{"Back", ID_TOOL_BACK_1036, 0, -1, false},
                                         GrabCase{"New", ID_MNU_NEW_1006, -1, -1, false},
                                         GrabCase{"Undo", ID_TOOL_UNDO_1038, 1, 1, true},
                                         GrabCase{"PenStyle", ID_MNU_DASH_1064, 1, 1, true}),
                         [](const testing::TestParamInfo<GrabCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Saves that fail, and saving over a file that exists.

// Where the user chooses to save, and what happens to that place between the
// choice and the write.
struct FailedSaveCase {
    const char* name;
    const char* dir; // absolute, or below the temporary directory when relative
    void (*afterChoice)(const wxString& chosenDir);
    // Puts things back right after the save, before the toolkit runs again.
    void (*restore)(const wxString& chosenDir);
};

void PrintTo(const FailedSaveCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedSave : public testing::TestWithParam<FailedSaveCase> {};

std::vector<std::string> filesBelow(const wxString& dir) {
    wxArrayString found;
    wxDir::GetAllFiles(dir, &found, "", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    std::vector<std::string> files;
    for (const wxString& f : found)
        files.push_back(f.ToStdString());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_P(FailedSave, ReportsTheErrorAndChangesNothing) {
    const FailedSaveCase& c = GetParam();
    FrameDriver ui;
    ScratchDir dir, workDir;
    // Whatever the program writes by mistake into its working directory shows.
    const wxString previousWorkDir = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(workDir.path));
    ASSERT_TRUE(wxFileName::Mkdir(dir.path + "/chosen"));
    const wxString chosenDir = c.dir[0] == '/' ? wxString(c.dir) : dir.path + "/" + c.dir;
    ModalAnswers dialogs;
    dialogs.chooseFile(chosenDir, "a.bmp");
    dialogs.afterFileChosen = [&] { c.afterChoice(chosenDir); };
    ui.drag({{10, 10}, {11, 10}, {90, 50}});
    Object* shape = ui->arrObj[0];
    const wxImage shown = ui.shown();

    {
        LogCapture log;
        ui.command(ID_MNU_SAVE_1007);
        EXPECT_FALSE(wxFileName::FileExists(chosenDir + "/a.bmp"));
        c.restore(chosenDir);
        // Once, naming the chosen file.
        EXPECT_EQ(log.reports.size(), 1u) << log.text();
        EXPECT_TRUE(
            log.text().StartsWith("Could not save the picture to \"" + chosenDir + "/a.bmp\": "))
            << log.text();
    }
    EXPECT_EQ(dialogs.fileDialogsShown, 1);
    EXPECT_EQ(statusText(ui), "Saving...");
    // No file anywhere: not in the chosen place, nothing left behind next to
    // it, nothing in the working directory.
    EXPECT_EQ(filesBelow(dir.path), std::vector<std::string>());
    EXPECT_EQ(filesBelow(workDir.path), std::vector<std::string>());
    // The drawing and the canvas are as they were.
    EXPECT_EQ(OmbrelFrm::itemsCount, 0);
    EXPECT_EQ(ui->arrObj[0], shape);
    EXPECT_TRUE(samePixels(ui.shown(), shown));

    // A later save to a good place works.
    dialogs.afterFileChosen = nullptr;
    dialogs.chooseFile(dir.path, "good.bmp");
    ui.command(ID_TOOL_SAVE_1030);
    EXPECT_EQ(statusText(ui), "Saved to: " + dir.path + "/good.bmp");
    EXPECT_TRUE(wxFileName::FileExists(dir.path + "/good.bmp"));
    wxSetWorkingDirectory(previousWorkDir);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedSave,
    testing::Values(
        // A folder of the chosen file's name appears before the program writes.
        FailedSaveCase{"NameTakenByAFolderAfterTheChoice", "chosen",
                       [](const wxString& d) { wxFileName::Mkdir(d + "/a.bmp"); },
                       [](const wxString& d) { wxFileName::Rmdir(d + "/a.bmp"); }},
        // A place nobody can write to, not even the superuser.
        FailedSaveCase{"UnwritableFolder", "/proc", [](const wxString&) {},
                       [](const wxString&) {}}),
    [](const testing::TestParamInfo<FailedSaveCase>& info) {
        return std::string(info.param.name);
    });

TEST(Faults, SavingOverAnExistingFileReplacesItWhole) {
    FrameDriver ui;
    ScratchDir dir;
    ModalAnswers dialogs;
    dialogs.chooseFile(dir.path, "picture.bmp");
    const wxString path = dir.path + "/picture.bmp";
    {
        // Larger than any picture of this window, so leftovers would show.
        wxFFile old(path, "wb");
        ASSERT_TRUE(old.IsOpened());
        const std::string junk(8 * 1024 * 1024, 'j');
        old.Write(junk.data(), junk.size());
    }
    ui.drag({{10, 10}, {11, 10}, {200, 100}});
    ui.command(ID_TOOL_SAVE_1030);
    EXPECT_EQ(statusText(ui), "Saved to: " + path);

    const wxSize size = ui->GetClientSize();
    const unsigned long long rowBytes = (size.x * 3 + 3) / 4 * 4;
    EXPECT_EQ(wxFileName::GetSize(path).GetValue(), 54 + rowBytes * size.y);
    wxImage first;
    ASSERT_TRUE(first.LoadFile(path, wxBITMAP_TYPE_BMP));
    wxBitmap expected(size);
    ui->renderDrawing(expected, 0);
    EXPECT_TRUE(samePixels(first, expected.ConvertToImage()));

    // Again over the file just written, with another drawing.
    ui.command(ID_MNU_NEW_1006);
    ui.command(ID_TOOL_RECTANGLE_1043);
    ui.drag({{30, 30}, {31, 30}, {120, 90}});
    ui.command(ID_MNU_SAVE_1007);
    wxImage second;
    ASSERT_TRUE(second.LoadFile(path, wxBITMAP_TYPE_BMP));
    ui->renderDrawing(expected, 0);
    EXPECT_TRUE(samePixels(second, expected.ConvertToImage()));
    EXPECT_FALSE(samePixels(first, second));
    wxArrayString files;
    wxDir::GetAllFiles(dir.path, &files);
    EXPECT_EQ(files.size(), 1u) << "a temporary file was left behind";
}

// ---------------------------------------------------------------------------
// A freehand stroke of 100,000 vertices.

TEST(Faults, VeryLongFreehandStrokeKeepsEveryCommandWorking) {
    FrameDriver ui;
    ScratchDir dir;
    ModalAnswers dialogs;
    dialogs.chooseFile(dir.path, "stroke.bmp");
    ui.command(ID_TOOL_PEN_1045);
    ui.move(10, 10, Button::Left);
    ASSERT_EQ(OmbrelFrm::itemsCount, 0);
    auto* poly = dynamic_cast<Poly*>(ui->arrObj[0]);
    ASSERT_NE(poly, nullptr);

    // A zigzag over the canvas: most vertices handed straight to the shape, the
    // last three through motion events as the mouse delivers them.
    constexpr int total = 100000;
    auto vertex = [](int i) { return Point(20 + (i * 7) % 500, 20 + (i / 500) % 300); };
    for (int i = 0; i < total - 3; ++i)
        poly->setPoint(vertex(i));
    for (int i = total - 3; i < total; ++i)
        ui.move(vertex(i).x, vertex(i).y, Button::Left);
    ui.move(vertex(total - 1).x, vertex(total - 1).y);

    ASSERT_EQ(poly->count(), total);
    EXPECT_EQ(poly->capacity(), 163840); // 10 doubled while one slot was still free
    for (int i : {0, 9, 10, 19, 20, 65535, 65536, total - 4, total - 3, total - 1}) {
        EXPECT_EQ(poly->at(i).x, vertex(i).x) << i;
        EXPECT_EQ(poly->at(i).y, vertex(i).y) << i;
    }
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
    EXPECT_TRUE(ui->WxToolBar1->GetToolEnabled(ID_TOOL_BACK_1036));

    ui.command(ID_TOOL_BACK_1036); // Back
    EXPECT_EQ(OmbrelFrm::itemsCount, -1);
    EXPECT_EQ(ui->arrBack[0], poly);
    EXPECT_EQ(pixelAt(ui.shown(), 20, 20), *wxWHITE);
    ui.command(ID_TOOL_UNDO_1038); // Undo
    ASSERT_EQ(OmbrelFrm::itemsCount, 0);
    EXPECT_EQ(ui->arrObj[0], poly);
    EXPECT_EQ(poly->count(), total);
    ui.toggleEditMode(); // anchors of the stroke shown
    EXPECT_EQ(OmbrelFrm::select, 1);
    EXPECT_EQ(pixelAt(ui.shown(), 10, 10), wxColour(0, 128, 0));
    ui.drag({{10, 10}, {40, 200}}); // its start anchor dragged
    EXPECT_EQ(poly->startPoint.x, 40);
    ui.command(ID_MNU_DASH_1064); // a pen style on it
    EXPECT_EQ(poly->style, 102);
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
    ui.command(ID_MNU_SAVE_1007);
    EXPECT_EQ(statusText(ui), "Saved to: " + dir.path + "/stroke.bmp");
    ui.command(ID_MNU_LINE_1016);
    ui.drag({{5, 5}, {6, 5}, {50, 5}}); // a new shape on top
    EXPECT_EQ(OmbrelFrm::itemsCount, 1);
    EXPECT_TRUE(storeIsConsistent(ui.frame()));
    ui.command(ID_MNU_NEW_1006); // New releases the stroke
    EXPECT_EQ(OmbrelFrm::itemsCount, -1);
}

} // namespace
