// The drawing store: appending, Back and Undo with their tools, New, what
// closing the window releases, and rendering the drawing onto the canvas.
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>
#include <wx/colordlg.h>
#include <wx/toolbar.h>

#include "frame/DrawingArea.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Screen.h"

namespace {

const wxColour red(255, 0, 0);
const wxColour blue(0, 0, 255);

// A line that counts how often a line of its kind is destroyed.
int deaths = 0;
struct Counted : Line {
    explicit Counted(Point p) : Line(p) {}
    ~Counted() override { ++deaths; }
};

// Appends a counted black line from a to b to the drawing, as the mouse does.
Object* appendCounted(OmbrelFrm& frame, Point a, Point b) {
    auto* shape = new Counted(a);
    shape->setParams(1, *wxBLACK, *wxBLACK);
    shape->setPoint(b);
    frame.appendShape(shape);
    return shape;
}

// A horizontal line drawn with the mouse at height y.
void drawLineAt(FrameDriver& ui, int y) {
    ui.drag({{20, y}, {20, y}, {200, y}});
}

bool backEnabled(FrameDriver& ui) {
    return ui->WxToolBar1->GetToolEnabled(ID_TOOL_BACK_1036);
}
bool undoEnabled(FrameDriver& ui) {
    return ui->WxToolBar1->GetToolEnabled(ID_TOOL_UNDO_1038);
}

bool allWhite(const wxImage& image) {
    if (!image.IsOk())
        return false;
    const unsigned char* p = image.GetData();
    const size_t bytes = static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 3;
    return std::all_of(p, p + bytes, [](unsigned char c) { return c == 255; });
}

// The picture the canvas holds right now; a later rendering replaces it.
wxBitmap currentPicture(FrameDriver& ui) {
    return ui->paintspace->picture();
}

} // namespace

TEST(Store, CapacityDoublesAsShapesAreAppended) {
    FrameDriver ui;
    EXPECT_EQ(OmbrelFrm::arrSize, 0);
    std::vector<int> capacities;
    for (int i = 0; i < 8; ++i) {
        drawLineAt(ui, 10 + 10 * i);
        capacities.push_back(OmbrelFrm::arrSize);
    }
    EXPECT_EQ(capacities, (std::vector<int>{2, 4, 4, 8, 8, 8, 8, 16}));
    ASSERT_EQ(OmbrelFrm::itemsCount, 7);
    // Growing kept every shape in its place.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ui->arrObj[i]->startPoint.y, 10 + 10 * i) << "shape " << i;
}

struct HistoryIds {
    const char* name;
    int back;
    int undo;
};

void PrintTo(const HistoryIds& c, std::ostream* os) {
    *os << c.name;
}

class BackAndUndo : public testing::TestWithParam<HistoryIds> {};

TEST_P(BackAndUndo, BackStacksNewestFirstAndUndoRestoresTheOrder) {
    const HistoryIds ids = GetParam();
    FrameDriver ui;
    drawLineAt(ui, 40);
    drawLineAt(ui, 80);
    drawLineAt(ui, 120);
    Object* const drawn[3] = {ui->arrObj[0], ui->arrObj[1], ui->arrObj[2]};
    const wxImage allThree = ui.shown();
    EXPECT_TRUE(backEnabled(ui));
    EXPECT_FALSE(undoEnabled(ui));

    ui.command(ids.back);
    EXPECT_EQ(OmbrelFrm::itemsCount, 1);
    EXPECT_EQ(OmbrelFrm::backCount, 1);
    EXPECT_EQ(ui->arrBack[0], drawn[2]);
    // The canvas shows the drawing without the third line at once.
    EXPECT_EQ(pixelAt(ui.shown(), 100, 120), *wxWHITE);
    EXPECT_EQ(pixelAt(ui.shown(), 100, 80), *wxBLACK);
    EXPECT_TRUE(backEnabled(ui));
    EXPECT_TRUE(undoEnabled(ui));

    ui.command(ids.back);
    ui.command(ids.back);
    EXPECT_EQ(OmbrelFrm::itemsCount, -1);
    EXPECT_EQ(OmbrelFrm::backCount, 3);
    EXPECT_EQ(ui->arrBack[0], drawn[2]);
    EXPECT_EQ(ui->arrBack[1], drawn[1]);
    EXPECT_EQ(ui->arrBack[2], drawn[0]);
    EXPECT_TRUE(allWhite(ui.shown()));
    EXPECT_FALSE(backEnabled(ui));
    EXPECT_TRUE(undoEnabled(ui));

    for (int i = 0; i < 3; ++i)
        ui.command(ids.undo);
    EXPECT_EQ(OmbrelFrm::itemsCount, 2);
    EXPECT_EQ(OmbrelFrm::backCount, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ui->arrObj[i], drawn[i]) << "shape " << i;
    EXPECT_TRUE(samePixels(ui.shown(), allThree));
    EXPECT_TRUE(backEnabled(ui));
    EXPECT_FALSE(undoEnabled(ui));
    // Undo appends by the same rule as drawing: the capacity is still enough.
    EXPECT_EQ(OmbrelFrm::arrSize, 4);

    // One more Undo has nothing to bring back.
    const wxBitmap before = currentPicture(ui);
    ui.command(ids.undo);
    EXPECT_EQ(OmbrelFrm::itemsCount, 2);
    EXPECT_TRUE(currentPicture(ui).IsSameAs(before));
}

INSTANTIATE_TEST_SUITE_P(ToolsAndMenu, BackAndUndo,
                         testing::Values(HistoryIds{"tools", ID_TOOL_BACK_1036, ID_TOOL_UNDO_1038},
                                         HistoryIds{"menu", ID_MNU_BACK_1084, ID_MNU_UNDO_1085}),
                         [](const testing::TestParamInfo<HistoryIds>& info) {
                             return std::string(info.param.name);
                         });

TEST(Store, TenBacksInARowAreTheLimit) {
    FrameDriver ui;
    for (int i = 0; i < 12; ++i)
        drawLineAt(ui, 10 + 8 * i);
    for (int i = 0; i < 10; ++i)
        ui.command(ID_TOOL_BACK_1036);
    EXPECT_EQ(OmbrelFrm::backCount, 10);
    EXPECT_EQ(OmbrelFrm::itemsCount, 1);
    EXPECT_FALSE(backEnabled(ui));
    EXPECT_TRUE(undoEnabled(ui));

    // Two shapes are left, yet neither the tool's nor the menu's Back takes one.
    const wxBitmap before = currentPicture(ui);
    ui.command(ID_TOOL_BACK_1036);
    ui.command(ID_MNU_BACK_1084);
    EXPECT_EQ(OmbrelFrm::backCount, 10);
    EXPECT_EQ(OmbrelFrm::itemsCount, 1);
    EXPECT_TRUE(currentPicture(ui).IsSameAs(before));
    EXPECT_EQ(pixelAt(ui.shown(), 100, 18), *wxBLACK);

    // One step forward makes room for one step back again.
    ui.command(ID_TOOL_UNDO_1038);
    EXPECT_EQ(OmbrelFrm::itemsCount, 2);
    EXPECT_TRUE(backEnabled(ui));
}

TEST(Store, NewEmptiesDrawingAndStackAndShowsWhite) {
    FrameDriver ui;
    deaths = 0;
    for (int i = 0; i < 4; ++i)
        appendCounted(ui.frame(), Point(20, 20 + 20 * i), Point(200, 20 + 20 * i));
    ui.command(ID_TOOL_BACK_1036);
    ui.command(ID_TOOL_BACK_1036);
    ui.toggleEditMode();
    ASSERT_EQ(OmbrelFrm::itemsCount, 1);
    ASSERT_EQ(OmbrelFrm::backCount, 2);
    EXPECT_EQ(pixelAt(ui.shown(), 100, 20), *wxBLACK);

    ui.command(ID_TOOL_NEW_1029);
    EXPECT_EQ(deaths, 4);
    EXPECT_EQ(OmbrelFrm::itemsCount, -1);
    EXPECT_EQ(OmbrelFrm::backCount, 0);
    EXPECT_EQ(OmbrelFrm::selObj, -1);
    EXPECT_EQ(OmbrelFrm::lastSelObj, -1);
    EXPECT_FALSE(ui->nowDraw);
    EXPECT_FALSE(backEnabled(ui));
    EXPECT_FALSE(undoEnabled(ui));
    EXPECT_EQ(ui.shown().GetSize(), ui->GetClientSize());
    EXPECT_TRUE(allWhite(ui.shown()));
    // The tool and the edit mode stay as they were.
    EXPECT_EQ(ui->tool, OmbrelFrm::selector);
    EXPECT_EQ(OmbrelFrm::select, 1);

    // Undo has nothing left to bring back; the next drawing starts afresh.
    ui.command(ID_TOOL_UNDO_1038);
    EXPECT_EQ(OmbrelFrm::itemsCount, -1);
    ui.command(ID_TOOL_LINE_1040);
    drawLineAt(ui, 60);
    EXPECT_EQ(OmbrelFrm::itemsCount, 0);
    EXPECT_EQ(deaths, 4);
}

TEST(Store, NewOnAnEmptyStoreStillRendersWhite) {
    FrameDriver ui;
    ASSERT_FALSE(ui->paintspace->picture().IsOk());
    ui.command(ID_MNU_NEW_1006);
    EXPECT_EQ(ui.shown().GetSize(), ui->GetClientSize());
    EXPECT_TRUE(allWhite(ui.shown()));
    EXPECT_FALSE(backEnabled(ui));
    EXPECT_FALSE(undoEnabled(ui));
}

struct ClosingCase {
    const char* name;
    int shapes;
    int stepsBack;
    int closeCommand; // 0: the title bar's close button
};

void PrintTo(const ClosingCase& c, std::ostream* os) {
    *os << c.name;
}

class Closing : public testing::TestWithParam<ClosingCase> {};

// Every shape still alive, in the drawing or on the stack, is destroyed exactly
// once, whichever way the window is closed.
TEST_P(Closing, ReleasesEveryShapeOnce) {
    const ClosingCase c = GetParam();
    deaths = 0;
    auto* frame = new OmbrelFrm(nullptr);
    frame->Show(true);
    FrameDriver::pump();
    for (int i = 0; i < c.shapes; ++i)
        appendCounted(*frame, Point(20, 20 + 10 * i), Point(200, 20 + 10 * i));
    for (int i = 0; i < c.stepsBack; ++i) {
        wxCommandEvent back(wxEVT_MENU, ID_TOOL_BACK_1036);
        frame->GetEventHandler()->ProcessEvent(back);
    }
    ASSERT_EQ(OmbrelFrm::backCount, c.stepsBack);

    if (c.closeCommand) {
        wxCommandEvent close(wxEVT_MENU, c.closeCommand);
        frame->GetEventHandler()->ProcessEvent(close);
    } else {
        frame->Close(false);
    }
    FrameDriver::pump();
    const bool stillThere = std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), frame) !=
                            wxTopLevelWindows.end();
    EXPECT_FALSE(stillThere);
    EXPECT_EQ(deaths, c.shapes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Closing,
    testing::Values(ClosingCase{"EmptyByTitleBar", 0, 0, 0},
                    ClosingCase{"ThreeShapesByCloseTool", 3, 0, ID_TOOL_CLOSE_1032},
                    ClosingCase{"FiveShapesTwoSteppedBackByExitMenu", 5, 2, ID_MNU_EXIT_1008}),
    [](const testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

TEST(Rendering, EmptyDrawingIsWhiteOverTheWholeClientArea) {
    FrameDriver ui;
    ui->paint(true);
    EXPECT_EQ(ui.shown().GetSize(), ui->GetClientSize());
    EXPECT_TRUE(allWhite(ui.shown()));
}

TEST(Rendering, PaintWithoutRepaintWhileIdleLeavesTheCanvas) {
    FrameDriver ui;
    drawLineAt(ui, 50);
    ASSERT_FALSE(ui->nowDraw);
    const wxBitmap before = currentPicture(ui);
    ui->arrObj[0]->setFg(red);
    // Changed behind the commands' back: the canvas is told, as they tell it.
    ui->drawingChanged();

    ui->paint(false);
    ui->paint();
    EXPECT_TRUE(currentPicture(ui).IsSameAs(before));
    EXPECT_EQ(pixelAt(ui.shown(), 100, 50), *wxBLACK);

    // A forced rendering shows the change.
    ui->paint(true);
    EXPECT_EQ(pixelAt(ui.shown(), 100, 50), red);
}

TEST(Rendering, AnchorsOfEveryShapeShowInEditMode) {
    FrameDriver ui;
    drawLineAt(ui, 40);
    drawLineAt(ui, 120);
    ui.toggleEditMode();
    const wxColour anchor(0, 128, 0);
    for (int y : {40, 120})
        for (int x : {20, 110, 200})
            EXPECT_EQ(pixelAt(ui.shown(), x, y), anchor) << x << "," << y;
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
}

// The canvas keeps its last picture on screen by itself: when another window
// has covered it, and when the window changes size.
TEST(Rendering, PictureStaysOnScreenAfterBeingCoveredAndResized) {
    if (rerunOnOwnDisplay())
        return;
    FrameDriver ui;
    ui.command(ID_TOOL_RECTANGLE_1043);
    ui->dgFgcol->GetColourData().SetColour(blue);
    ui.drag({{30, 30}, {30, 30}, {250, 160}});
    ui.command(ID_TOOL_LINE_1040);
    ui.drag({{10, 300}, {10, 300}, {600, 320}});
    const wxImage picture = ui.shown();
    ASSERT_EQ(pixelAt(picture, 100, 100), blue);
    ASSERT_TRUE(waitUntil([&] { return samePixels(canvasOnScreen(ui), picture); }))
        << "the picture never reached the screen";
    const PictureCache::Counters before = ui->pictureCache().counters();

    // Another window over the canvas, then gone again.
    const wxPoint canvasOrigin = ui->paintspace->GetScreenPosition();
    auto* cover =
        new wxFrame(nullptr, wxID_ANY, "cover", canvasOrigin + wxPoint(50, 50), wxSize(400, 300));
    cover->SetBackgroundColour(red);
    cover->Show();
    ASSERT_TRUE(waitUntil([&] { return pixelAt(canvasOnScreen(ui), 100, 100) == red; }))
        << "the other window never covered the canvas";
    cover->Destroy();
    EXPECT_TRUE(waitUntil([&] { return samePixels(canvasOnScreen(ui), picture); }))
        << "the picture did not come back after the canvas was uncovered";

    // Larger: the picture stays at the top left, the new space is white.
    ui->SetSize(1000, 760);
    ASSERT_TRUE(
        waitForClientSize(ui, [&](wxSize client) { return client.x > picture.GetWidth(); }));
    const wxSize grown = ui->GetClientSize();
    EXPECT_TRUE(waitUntil([&] {
        const wxImage screen = canvasOnScreen(ui);
        return screen.GetSize() == grown &&
               samePixels(screen.GetSubImage(wxRect(picture.GetSize())), picture) &&
               pixelAt(screen, grown.x - 1, grown.y - 1) == *wxWHITE &&
               pixelAt(screen, picture.GetWidth(), 100) == *wxWHITE;
    })) << "the picture did not survive growing the window";

    // Smaller: what still fits is still there.
    ui->SetSize(500, 400);
    ASSERT_TRUE(
        waitForClientSize(ui, [&](wxSize client) { return client.x < picture.GetWidth(); }));
    const wxSize shrunk = ui->GetClientSize();
    EXPECT_TRUE(waitUntil([&] {
        const wxImage screen = canvasOnScreen(ui);
        return screen.GetSize() == shrunk &&
               samePixels(screen, picture.GetSubImage(wxRect(shrunk)));
    })) << "the picture did not survive shrinking the window";

    // Resizing paints only along the edges: growing paints the new strips
    // and the bands inside the old edges, which no shape reaches; shrinking
    // paints the bands inside the new edges, which only the line crosses.
    EXPECT_EQ(ui->pictureCache().counters().fullRenders, before.fullRenders);
    EXPECT_GE(ui->pictureCache().counters().shapesPainted, before.shapesPainted + 1);
    EXPECT_LE(ui->pictureCache().counters().shapesPainted, before.shapesPainted + 2);
}

// The window shrunk as far as the toolkit lets it. A client area without
// pixels renders nothing; a sliver of one renders a picture of just that size.
// Either way no toolkit assertion may fire (each one fails the test).
TEST(Rendering, ShrunkClientAreaRendersNothingOrExactlyItsSize) {
    FrameDriver ui;
    drawLineAt(ui, 5);
    const wxSize normal = ui->GetClientSize();
    ui->SetClientSize(0, 0);
    ASSERT_TRUE(waitForClientSize(ui, [](wxSize client) { return client.y <= 1; }))
        << "client area " << ui->GetClientSize().x << "x" << ui->GetClientSize().y;
    wxBitmap before = currentPicture(ui);
    auto expectRendering = [&](const char* what) {
        const wxSize client = ui->GetClientSize();
        if (client.x == 0 || client.y == 0) {
            EXPECT_TRUE(currentPicture(ui).IsSameAs(before)) << what << " rendered";
        } else {
            EXPECT_EQ(ui.shown().GetSize(), client) << what;
        }
        before = currentPicture(ui);
    };
    // Every way to render: forced, by commands, by the edit toggle, by a drag.
    ui->paint(true);
    expectRendering("paint(true)");
    ui.command(ID_TOOL_BACK_1036);
    expectRendering("Back");
    ui.command(ID_TOOL_UNDO_1038);
    expectRendering("Undo");
    ui.toggleEditMode();
    expectRendering("the edit toggle");
    ui.toggleEditMode();
    ui.command(ID_TOOL_LINE_1040);
    ui.drag({{10, 0}, {10, 0}, {30, 0}});
    expectRendering("a drag");
    ui.command(ID_TOOL_NEW_1029);
    expectRendering("New");
    EXPECT_EQ(OmbrelFrm::itemsCount, -1);

    // Given its room again, the canvas renders over all of it.
    ui->SetSize(800, 600);
    ASSERT_TRUE(waitForClientSize(ui, [&](wxSize client) { return client.y > normal.y / 2; }));
    ui->paint(true);
    EXPECT_EQ(ui.shown().GetSize(), ui->GetClientSize());
    EXPECT_TRUE(allWhite(ui.shown()));
}
