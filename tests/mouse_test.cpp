// The mouse on the canvas (drawing new shapes, dragging anchors in edit mode)
// and choosing a tool or the edit mode.
#include <functional>
#include <gtest/gtest.h>
#include <wx/colordlg.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>

#include "frame/DrawingArea.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Screen.h"

namespace {

// Colours used in exact pixel checks. They differ from each other, from the white canvas and from
// the black default pen, so one pixel is enough to tell outline, inside, anchor and untouched
// ground apart.
const wxColour red(255, 0, 0);
const wxColour blue(0, 0, 255);
const wxColour anchorGreen(0, 128, 0);

bool samePoint(Point a, Point b) {
    return a.x == b.x && a.y == b.y;
}

// Returns an AssertionResult rather than a bool so that a failing EXPECT_TRUE prints both the
// actual and the wanted coordinates.
testing::AssertionResult pointIs(Point actual, int x, int y) {
    if (actual.x == x && actual.y == y)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ") instead of (" << x << ", " << y << ")";
}

// Reads the state shown in the toolbar, not the counters behind it. The two can differ while a
// shape is being drawn, and several tests depend on seeing that difference.
bool backEnabled(FrameDriver& ui) {
    return ui->WxToolBar1->GetToolEnabled(ID_TOOL_BACK_1036);
}
bool undoEnabled(FrameDriver& ui) {
    return ui->WxToolBar1->GetToolEnabled(ID_TOOL_UNDO_1038);
}

// The returned wxBitmap shares its reference-counted data with the original. Tests keep it and
// later call IsSameAs, which compares the data pointer and not the pixels. Holding the copy also
// keeps the old data alive, so a later bitmap cannot turn up at the same address.
wxBitmap currentPicture(FrameDriver& ui) {
    return ui->paintspace->picture();
}

// Needs an exact match in the three channels, so a blended shade of the colour does not count. An
// empty image gives false.
bool containsColour(const wxImage& image, const wxColour& colour) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                image.GetBlue(x, y) == colour.Blue())
                return true;
    return false;
}

// A button event at a point, which the window ignores: only motion counts.
void buttonEvent(FrameDriver& ui, wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    // The left button counts as held in the down event alone; an up event reports it as already
    // released.
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    // Mouse events do not travel from a child window to its parent as command events do, so canvas
    // and frame each get the event directly. ProcessEvent runs the handlers before it returns, so
    // there is nothing to wait for.
    for (wxWindow* target :
         {static_cast<wxWindow*>(ui->paintspace), static_cast<wxWindow*>(&ui.frame())}) {
        event.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(event);
    }
}

// A line from a to b drawn with the mouse, the first motion at a.
void drawLine(FrameDriver& ui, wxPoint a, wxPoint b, Button held = Button::Left) {
    // The result is a line only while the frame still has the tool it starts with. Point a becomes
    // startPoint and b becomes nextPoint.
    ui.drag({a, b}, held);
}

struct Probe {
    wxPoint at;
    wxColour colour;
};

// One shape tool: its command, the kind it creates and where the shape drawn
// by the gesture (40, 50) -> (60, 70) -> (90, 110) must and must not paint,
// with blue as pen and red as fill, pen width 3.
struct ShapeTool {
    // Becomes the last part of the test name, so it must be unique within the table and made of
    // characters that GoogleTest accepts there: letters, digits and underscores.
    const char* name;
    int command;
    std::function<bool(Object*)> isKind;
    std::vector<Probe> probes;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ShapeTool. Without it a failure would print the bytes of the struct instead of its name.
void PrintTo(const ShapeTool& c, std::ostream* os) {
    *os << c.name;
}

// The probes follow from the gesture. The line passes (65, 80) because half of the way from x 40
// to 90 is also half of the way from y 50 to 110. The polyline is probed at the middle of its two
// segments, (50, 60) and (75, 90). For the round rectangle (41, 51) lies in the cut-off corner and
// stays white, and (42, 52) does the same for the ellipse. The circle's radius is the root of
// 50*50 + 60*60, about 78, so its right edge is at x 118.
const ShapeTool shapeTools[] = {
    {"Line",
     ID_TOOL_LINE_1040,
     [](Object* s) { return dynamic_cast<Line*>(s) != nullptr; },
     {{{65, 80}, blue}, {{40, 50}, blue}, {{65, 60}, *wxWHITE}}},
    {"Rectangle",
     ID_TOOL_RECTANGLE_1043,
     [](Object* s) { return dynamic_cast<Rect*>(s) != nullptr; },
     {{{40, 80}, blue}, {{65, 50}, blue}, {{65, 80}, red}, {{30, 80}, *wxWHITE}}},
    {"RoundRectangle",
     ID_TOOL_ROUNDRECTANGLE_1042,
     [](Object* s) { return dynamic_cast<RRect*>(s) != nullptr; },
     {{{40, 80}, blue}, {{65, 80}, red}, {{41, 51}, *wxWHITE}, {{30, 80}, *wxWHITE}}},
    {"Circle",
     ID_TOOL_CIRCLE_1044,
     // Centred on (40, 50) through (90, 110): radius 78.
     [](Object* s) { return dynamic_cast<Circle*>(s) != nullptr; },
     {{{40, 50}, red}, {{118, 50}, blue}, {{40, 128}, blue}, {{125, 50}, *wxWHITE}}},
    {"Polyline",
     ID_TOOL_PEN_1045,
     // Through (40, 50), (60, 70) and (90, 110); not straight from first to last.
     [](Object* s) { return dynamic_cast<Poly*>(s) != nullptr; },
     {{{50, 60}, blue}, {{75, 90}, blue}, {{65, 83}, *wxWHITE}, {{70, 70}, *wxWHITE}}},
    {"Ellipse",
     ID_MNU_ELLIPSA_1072,
     // Inside the box (40, 50) to (90, 110).
     [](Object* s) { return dynamic_cast<Ellip*>(s) != nullptr; },
     {{{65, 80}, red}, {{40, 80}, blue}, {{65, 110}, blue}, {{42, 52}, *wxWHITE}}},
};

} // namespace

// Empty fixture: each row of the table becomes a test that builds its own FrameDriver. The shape
// counters are static members of OmbrelFrm, so the tests rely on a new driver starting with an
// empty drawing.
class DrawingTool : public testing::TestWithParam<ShapeTool> {};

TEST_P(DrawingTool, DragCreatesItsKindWithTheCurrentSettings) {
    const ShapeTool& t = GetParam();
    FrameDriver ui;
    ui.command(t.command);
    ui->penWidth->SetValue(3);
    ui->RoundSpin->SetValue(12);
    // The names cross over between dialogs and shape: the colour from dgFgcol ends up in bgcol and
    // paints the inside, the one from dgBgcol ends up in fgcol and paints the outline. Setting the
    // colour data directly avoids opening a modal dialog.
    ui->dgFgcol->GetColourData().SetColour(red);
    ui->dgBgcol->GetColourData().SetColour(blue);

    // The first motion with a button held creates the shape, the next ones extend it, and the
    // motion without a button further down finishes it.
    ui.move(40, 50, Button::Left);
    ui.move(60, 70, Button::Left);
    ui.move(90, 110, Button::Left);
    // The tools change when the shape is finished, not before.
    EXPECT_FALSE(backEnabled(ui));
    ui.move(90, 110);

    // itemsCount is the index of the last shape, not a count: -1 means an empty drawing and 0
    // means one shape. It must be checked before arrObj[0] is used.
    ASSERT_EQ(OmbrelFrm::itemsCount, 0);
    Object* shape = ui->arrObj[0];
    EXPECT_TRUE(t.isKind(shape));
    EXPECT_TRUE(pointIs(shape->startPoint, 40, 50));
    // A polyline keeps its first point in startPoint and the later ones in its own list, so three
    // motions give a count of 2, and nextPoint stays at (0, 0). The other kinds keep just the
    // latest point, in nextPoint.
    if (auto* poly = dynamic_cast<Poly*>(shape)) {
        ASSERT_EQ(poly->count(), 2);
        EXPECT_TRUE(pointIs(poly->at(0), 60, 70));
        EXPECT_TRUE(pointIs(poly->at(1), 90, 110));
        EXPECT_TRUE(pointIs(shape->nextPoint, 0, 0));
    } else {
        EXPECT_TRUE(pointIs(shape->nextPoint, 90, 110));
    }
    EXPECT_EQ(shape->width, 3);
    EXPECT_EQ(shape->bgcol, red);
    EXPECT_EQ(shape->fgcol, blue);
    // The corner radius from RoundSpin is checked for round rectangles alone.
    if (dynamic_cast<RRect*>(shape)) {
        EXPECT_EQ(shape->r, 12);
    }
    // A newly drawn shape also becomes the last selected one, here index 0.
    EXPECT_EQ(OmbrelFrm::lastSelObj, 0);
    EXPECT_FALSE(ui->nowDraw);
    EXPECT_TRUE(backEnabled(ui));
    EXPECT_FALSE(undoEnabled(ui));

    const wxImage shown = ui.shown();
    // What the drag left on the canvas, step by step, must equal a rendering made anew from the
    // stored shapes.
    EXPECT_TRUE(samePixels(shown, ui.freshRender()));
    for (const Probe& p : t.probes)
        EXPECT_EQ(pixelAt(shown, p.at.x, p.at.y), p.colour) << "at " << p.at.x << "," << p.at.y;
}

INSTANTIATE_TEST_SUITE_P(AllShapes, DrawingTool, testing::ValuesIn(shapeTools),
                         [](const testing::TestParamInfo<ShapeTool>& info) {
                             // Builds the test name from the row; without this function the tests
                             // would be numbered and a failure would be harder to place.
                             return std::string(info.param.name);
                         });

TEST(Mouse, ClickWithoutMotionCreatesNothing) {
    FrameDriver ui;
    buttonEvent(ui, wxEVT_LEFT_DOWN, 30, 30);
    buttonEvent(ui, wxEVT_LEFT_UP, 30, 30);
    ui.move(30, 30);
    EXPECT_EQ(OmbrelFrm::itemsCount, -1);
    EXPECT_FALSE(ui->nowDraw);
    // Nothing has been rendered yet, so the canvas still holds an invalid bitmap. That is why this
    // test does not ask for the shown image here.
    EXPECT_FALSE(ui->paintspace->picture().IsOk());

    // The shape starts where the first motion with a button is seen, not
    // where the button went down.
    buttonEvent(ui, wxEVT_LEFT_DOWN, 10, 10);
    ui.drag({{30, 40}, {50, 60}});
    ASSERT_EQ(OmbrelFrm::itemsCount, 0);
    EXPECT_TRUE(pointIs(ui->arrObj[0]->startPoint, 30, 40));
}

TEST(Mouse, TheEventThatCreatesAShapeRendersNothing) {
    FrameDriver ui;
    drawLine(ui, {20, 20}, {200, 20});
    // Taken after the first line is finished, so that a rendering caused by the next motion would
    // show up as different bitmap data.
    const wxBitmap before = currentPicture(ui);

    ui.move(100, 100, Button::Left);
    EXPECT_EQ(OmbrelFrm::itemsCount, 1);
    EXPECT_TRUE(ui->nowDraw);
    // Same data pointer: the creating motion did not replace the picture, although the shape is
    // already in the list.
    EXPECT_TRUE(currentPicture(ui).IsSameAs(before));

    ui.move(200, 100, Button::Left);
    EXPECT_FALSE(currentPicture(ui).IsSameAs(before));
    // (150, 100) is the middle of the new line from (100, 100) to (200, 100).
    EXPECT_EQ(pixelAt(ui.shown(), 150, 100), *wxBLACK);
}

TEST(Mouse, OneEventDragReachesTheOrigin) {
    FrameDriver ui;
    ui.move(50, 60, Button::Left);
    ui.move(50, 60);
    ASSERT_EQ(OmbrelFrm::itemsCount, 0);
    // With a single held motion no second point was ever set, so nextPoint keeps its initial (0,
    // 0).
    EXPECT_TRUE(pointIs(ui->arrObj[0]->nextPoint, 0, 0));
    // Drawn when the drag ends: a line from (50, 60) to the top left corner.
    const wxImage shown = ui.shown();
    // Half of the way from (50, 60) to (0, 0).
    EXPECT_EQ(pixelAt(shown, 25, 30), *wxBLACK);
    EXPECT_EQ(pixelAt(shown, 0, 0), *wxBLACK);
    EXPECT_TRUE(samePixels(shown, ui.freshRender()));
}

TEST(Mouse, PressingAgainWithoutMotionContinuesTheShape) {
    FrameDriver ui;
    // A polyline shows the difference best: it stores the points it passes, so a shape that was
    // continued has both (40, 20) and (40, 60), while one started anew would lack the first.
    ui.command(ID_TOOL_PEN_1045);
    ui.move(20, 20, Button::Left);
    ui.move(40, 20, Button::Left);
    // The button goes up and down again; no motion comes in between.
    buttonEvent(ui, wxEVT_LEFT_UP, 40, 20);
    buttonEvent(ui, wxEVT_LEFT_DOWN, 40, 20);
    ui.move(40, 60, Button::Left);
    ui.move(40, 60);

    ASSERT_EQ(OmbrelFrm::itemsCount, 0);
    auto* poly = dynamic_cast<Poly*>(ui->arrObj[0]);
    ASSERT_NE(poly, nullptr);
    ASSERT_EQ(poly->count(), 2);
    EXPECT_TRUE(pointIs(poly->at(0), 40, 20));
    EXPECT_TRUE(pointIs(poly->at(1), 40, 60));
    // The middle of the first segment, and below it the middle of the second, so both parts belong
    // to the drawn shape.
    EXPECT_EQ(pixelAt(ui.shown(), 30, 20), *wxBLACK);
    EXPECT_EQ(pixelAt(ui.shown(), 40, 40), *wxBLACK);
}

namespace {
int deaths = 0;
// A line that counts its own destruction. The override on the destructor compiles only if the base
// destructor is virtual, and that is what lets a delete through a base pointer reach the counter.
struct Counted : Line {
    explicit Counted(Point p) : Line(p) {}
    ~Counted() override { ++deaths; }
};
} // namespace

TEST(Mouse, NewShapeAfterBackDestroysTheSteppedBackShape) {
    FrameDriver ui;
    drawLine(ui, {20, 20}, {200, 20});
    // The counter is global to the process, so it is reset right before the one shape it should
    // count is created.
    deaths = 0;
    // Built by hand because a mouse drag would create a plain Line. After appendShape the frame
    // owns it; the test must not delete it.
    auto* stepped = new Counted(Point(20, 60));
    stepped->setParams(1, *wxBLACK, *wxBLACK);
    stepped->setPoint(Point(200, 60));
    ui->appendShape(stepped);
    ui.command(ID_TOOL_BACK_1036);
    // backCount is a true count, unlike itemsCount: 1 means one shape on the stack, at arrBack[0].
    ASSERT_EQ(OmbrelFrm::backCount, 1);
    ASSERT_TRUE(undoEnabled(ui));

    // Starting a new shape empties the stack of stepped-back shapes. The destructor must run once,
    // at this motion and not when the drag ends.
    ui.move(20, 100, Button::Left);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(OmbrelFrm::backCount, 0);
    EXPECT_EQ(OmbrelFrm::itemsCount, 1);
    // The tools catch up when the drag ends.
    EXPECT_TRUE(undoEnabled(ui));
    ui.move(200, 100, Button::Left);
    ui.move(200, 100);
    EXPECT_FALSE(undoEnabled(ui));
    EXPECT_TRUE(backEnabled(ui));

    // The stack is empty, so the command must change nothing: it brings back no destroyed shape
    // and destroys nothing twice.
    ui.command(ID_TOOL_UNDO_1038);
    EXPECT_EQ(OmbrelFrm::itemsCount, 1);
    EXPECT_EQ(deaths, 1);
}

struct Interruption {
    const char* name;
    // Runs while the second line of the drawing is still being dragged.
    std::function<void(FrameDriver&)> during;
    // A number of shapes, not a last index, so the test adds 1 to itemsCount before comparing.
    int shapesAfter;
};

void PrintTo(const Interruption& c, std::ostream* os) {
    *os << c.name;
}

class InterruptedDrag : public testing::TestWithParam<Interruption> {};

// Back, Undo and New end a shape that is still being drawn: the motion that
// follows starts a new shape instead of stretching whichever shape is last.
TEST_P(InterruptedDrag, NextMotionStartsANewShape) {
    const Interruption& c = GetParam();
    FrameDriver ui;
    drawLine(ui, {20, 20}, {200, 20});
    ui.move(20, 60, Button::Left);
    ui.move(200, 60, Button::Left);
    // Makes sure the interruption really comes in the middle of a drag; otherwise the check for
    // false after it would prove nothing.
    ASSERT_TRUE(ui->nowDraw);

    c.during(ui);
    EXPECT_FALSE(ui->nowDraw);
    ASSERT_EQ(OmbrelFrm::itemsCount + 1, c.shapesAfter);
    // The end points of the shapes that are left, saved before the next drag. If that drag
    // stretched an old shape, its nextPoint would differ afterwards. After New the list is empty
    // and the loop does not run, since itemsCount is -1.
    std::vector<Point> ends;
    for (int i = 0; i <= OmbrelFrm::itemsCount; ++i)
        ends.push_back(ui->arrObj[i]->nextPoint);

    ui.move(50, 150, Button::Left);
    ui.move(250, 150, Button::Left);
    ui.move(250, 150);
    // One shape more than before, so the two held motions created a single shape between them.
    ASSERT_EQ(OmbrelFrm::itemsCount + 1, c.shapesAfter + 1);
    Object* added = ui->arrObj[OmbrelFrm::itemsCount];
    EXPECT_TRUE(pointIs(added->startPoint, 50, 150));
    EXPECT_TRUE(pointIs(added->nextPoint, 250, 150));
    for (size_t i = 0; i < ends.size(); ++i)
        EXPECT_TRUE(samePoint(ui->arrObj[i]->nextPoint, ends[i])) << "shape " << i << " moved";
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
}

INSTANTIATE_TEST_SUITE_P(
    BackUndoNew, InterruptedDrag,
    testing::Values(Interruption{"Back", [](FrameDriver& ui) { ui.command(ID_TOOL_BACK_1036); }, 1},
                    Interruption{"Undo",
                                 [](FrameDriver& ui) {
                                     // Back goes first so that Undo has a shape to bring back: two
                                     // shapes become one and then two again.
                                     ui.command(ID_MNU_BACK_1084);
                                     ui.command(ID_MNU_UNDO_1085);
                                 },
                                 2},
                    Interruption{"New", [](FrameDriver& ui) { ui.command(ID_TOOL_NEW_1029); }, 0}),
    [](const testing::TestParamInfo<Interruption>& info) { return std::string(info.param.name); });

// Undo on its own, with a shape counted as being drawn and one on the stack.
TEST(Mouse, UndoEndsAShapeInProgress) {
    FrameDriver ui;
    drawLine(ui, {20, 20}, {200, 20});
    drawLine(ui, {20, 60}, {200, 60});
    ui.command(ID_TOOL_BACK_1036);
    // Set by hand, since the mouse cannot lead here: Back ends the drawing, and a new motion with
    // a button would empty the stack that Undo needs.
    ui->nowDraw = true;
    ui.command(ID_TOOL_UNDO_1038);
    EXPECT_FALSE(ui->nowDraw);
    // If nowDraw were still true, this motion would stretch shape 1 instead of creating shape 2,
    // and the end at (200, 60) would move.
    ui.move(50, 150, Button::Left);
    EXPECT_EQ(OmbrelFrm::itemsCount, 2);
    EXPECT_TRUE(pointIs(ui->arrObj[1]->nextPoint, 200, 60));
}

// ---------------------------------------------------------------------------
// Edit mode.

namespace {

// Two lines, then the edit mode with anchors shown. The first line runs from
// (100, 100) to (160, 140), its middle anchor at (130, 120).
void twoLinesInEditMode(FrameDriver& ui) {
    // The lines are drawn before the switch because a drag in edit mode moves anchors instead of
    // drawing. A failing ASSERT in here leaves this helper alone; the calling test goes on.
    drawLine(ui, {100, 100}, {160, 140});
    drawLine(ui, {300, 300}, {360, 300});
    ui.toggleEditMode();
    ASSERT_EQ(ui->tool, OmbrelFrm::selector);
    ASSERT_EQ(OmbrelFrm::lastSelObj, 1);
}

} // namespace

// One grab of the line from (100, 100) to (160, 140): where the pointer presses, where it goes and
// where both ends must be afterwards.
struct AnchorDrag {
    const char* name;
    wxPoint press; // within two pixels of the anchor
    wxPoint to;
    Point start, next; // expected afterwards
};

void PrintTo(const AnchorDrag& c, std::ostream* os) {
    *os << c.name;
}

class EditAnchor : public testing::TestWithParam<AnchorDrag> {};

TEST_P(EditAnchor, GrabsOnTheFirstEventAndMovesOnTheNext) {
    const AnchorDrag& c = GetParam();
    FrameDriver ui;
    twoLinesInEditMode(ui);
    Object* line = ui->arrObj[0];

    ui.move(c.press.x, c.press.y, Button::Left);
    // selObj is the index of the shape being held, with -1 for none; lastSelObj remembers the
    // latest one after the release.
    EXPECT_EQ(OmbrelFrm::selObj, 0);
    EXPECT_TRUE(pointIs(line->startPoint, 100, 100)) << "nothing moves on the grabbing event";
    EXPECT_TRUE(pointIs(line->nextPoint, 160, 140));

    ui.move(c.to.x, c.to.y, Button::Left);
    // The grabbed anchor jumps to the pointer instead of moving by the pointer's distance. Pressed
    // at (101, 98) and dragged to (50, 60), the start lands on (50, 60); adding the distance (-51,
    // -38) would give (49, 62).
    EXPECT_TRUE(pointIs(line->startPoint, c.start.x, c.start.y));
    EXPECT_TRUE(pointIs(line->nextPoint, c.next.x, c.next.y));

    ui.move(c.to.x, c.to.y);
    EXPECT_EQ(OmbrelFrm::selObj, -1);
    EXPECT_EQ(OmbrelFrm::lastSelObj, 0);
    // The other line did not move; the canvas shows the edit with all anchors.
    EXPECT_TRUE(pointIs(ui->arrObj[1]->startPoint, 300, 300));
    const wxImage shown = ui.shown();
    EXPECT_TRUE(samePixels(shown, ui.freshRender()));
    EXPECT_EQ(pixelAt(shown, c.start.x, c.start.y), anchorGreen);
    EXPECT_EQ(pixelAt(shown, c.next.x, c.next.y), anchorGreen);
    // The middle anchor of the line that was not touched, from (300, 300) to (360, 300).
    EXPECT_EQ(pixelAt(shown, 330, 300), anchorGreen);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, EditAnchor,
    testing::Values(AnchorDrag{"Start", {101, 98}, {50, 60}, {50, 60}, {160, 140}},
                    // The middle anchor (130, 120) goes under the pointer at
                    // (200, 200); both points shift by (70, 80).
                    AnchorDrag{"Middle", {132, 121}, {200, 200}, {170, 180}, {230, 220}},
                    AnchorDrag{"End", {158, 142}, {300, 250}, {100, 100}, {300, 250}}),
    [](const testing::TestParamInfo<AnchorDrag>& info) { return std::string(info.param.name); });

// Both lines start at (50, 50). The one drawn later, index 1, must win, and the one below must
// keep its start.
TEST(Edit, TheShapeOnTopIsGrabbedWhereAnchorsOverlap) {
    FrameDriver ui;
    drawLine(ui, {50, 50}, {150, 50});
    drawLine(ui, {50, 50}, {50, 150});
    ui.toggleEditMode();
    ui.drag({{50, 50}, {70, 80}});
    EXPECT_TRUE(pointIs(ui->arrObj[1]->startPoint, 70, 80));
    EXPECT_TRUE(pointIs(ui->arrObj[0]->startPoint, 50, 50));
    EXPECT_EQ(OmbrelFrm::lastSelObj, 1);
}

// Lines so short that several of their anchors are within reach of one press; the end points
// afterwards tell which anchor was taken.
struct PrecedenceCase {
    const char* name;
    wxPoint from, to; // the drawing gesture
    wxPoint press, drag;
    Point start, next;
};

void PrintTo(const PrecedenceCase& c, std::ostream* os) {
    *os << c.name;
}

class AnchorPrecedence : public testing::TestWithParam<PrecedenceCase> {};

TEST_P(AnchorPrecedence, StartBeforeMiddleBeforeEnd) {
    const PrecedenceCase& c = GetParam();
    FrameDriver ui;
    drawLine(ui, c.from, c.to);
    ui.toggleEditMode();
    ui.drag({c.press, c.drag});
    // The start anchor moves the start alone, the end anchor moves the end alone, and the middle
    // one moves both. In MiddleBeatsEnd a grab of the end would leave the start at (10, 10) and
    // put the end at (33, 43).
    EXPECT_TRUE(pointIs(ui->arrObj[0]->startPoint, c.start.x, c.start.y));
    EXPECT_TRUE(pointIs(ui->arrObj[0]->nextPoint, c.next.x, c.next.y));
}

INSTANTIATE_TEST_SUITE_P(
    Overlapping, AnchorPrecedence,
    testing::Values(
        // (3, 3) to (5, 5): the middle anchor is (3, 3), all three anchors are hit.
        PrecedenceCase{"StartWins", {3, 3}, {5, 5}, {3, 3}, {40, 40}, {40, 40}, {5, 5}},
        // (10, 10) to (14, 14): middle (12, 12) and end are hit at (13, 13); the
        // shape shifts by (21, 31) so that its middle lies under (33, 43).
        PrecedenceCase{
            "MiddleBeatsEnd", {10, 10}, {14, 14}, {13, 13}, {33, 43}, {31, 41}, {35, 45}}),
    [](const testing::TestParamInfo<PrecedenceCase>& info) {
        return std::string(info.param.name);
    });

TEST(Edit, AMissKeepsTheSelectionAndALaterAnchorIsGrabbed) {
    FrameDriver ui;
    twoLinesInEditMode(ui);
    ui.drag({{400, 400}, {420, 420}, {440, 400}});
    EXPECT_EQ(OmbrelFrm::selObj, -1);
    EXPECT_EQ(OmbrelFrm::lastSelObj, 1);
    EXPECT_TRUE(pointIs(ui->arrObj[0]->startPoint, 100, 100));
    EXPECT_TRUE(pointIs(ui->arrObj[1]->startPoint, 300, 300));

    // A drag that starts in empty space grabs the first anchor it passes over
    // and moves that shape from the next motion on.
    ui.move(400, 200, Button::Left);
    EXPECT_EQ(OmbrelFrm::selObj, -1);
    // One pixel below the start anchor of the first line, close enough to grab it. The grabbing
    // motion itself moves nothing, even in the middle of a drag.
    ui.move(100, 101, Button::Left);
    EXPECT_EQ(OmbrelFrm::selObj, 0);
    EXPECT_TRUE(pointIs(ui->arrObj[0]->startPoint, 100, 100));
    ui.move(80, 90, Button::Left);
    ui.move(80, 90);
    EXPECT_TRUE(pointIs(ui->arrObj[0]->startPoint, 80, 90));
    EXPECT_EQ(OmbrelFrm::lastSelObj, 0);
}

TEST(Edit, HiddenAnchorsStillGrabAndMove) {
    FrameDriver ui;
    twoLinesInEditMode(ui);
    // The second toggle hides the anchors but does not bring the drawing tool back, so the drag
    // below still edits.
    ui.toggleEditMode();
    EXPECT_EQ(ui->tool, OmbrelFrm::selector);
    EXPECT_EQ(OmbrelFrm::select, -1);

    ui.drag({{160, 140}, {260, 240}});
    EXPECT_TRUE(pointIs(ui->arrObj[0]->nextPoint, 260, 240));
    const wxImage shown = ui.shown();
    EXPECT_FALSE(containsColour(shown, anchorGreen));
    // The middle of the edited line, which now runs from (100, 100) to (260, 240).
    EXPECT_EQ(pixelAt(shown, 180, 170), *wxBLACK);
    EXPECT_TRUE(samePixels(shown, ui.freshRender()));
}

// A motion without a button renders in edit mode, and only there: seen after
// the window has grown, when a rendering covers the new client size.
TEST(Edit, EveryMotionRendersInEditModeButNotWhileIdleDrawing) {
    FrameDriver ui;
    drawLine(ui, {20, 20}, {200, 20});
    const wxSize first = ui->GetClientSize();
    ASSERT_EQ(ui.shown().GetSize(), first);

    ui->SetSize(900, 650);
    // The window system may apply a new size after SetSize has returned, so the test waits. It
    // compares with the old width because the client area is smaller than the size asked for.
    ASSERT_TRUE(waitForClientSize(ui, [&](wxSize client) { return client.x > first.x; }));
    // The canvas followed the window at once; an idle motion shows nothing.
    EXPECT_EQ(ui.shown().GetSize(), ui->GetClientSize());
    // Has to be created before the motion, so that it can notice a repaint caused by it.
    PictureWatch idle(ui);
    ui.move(400, 400);
    EXPECT_FALSE(idle.repainted());

    ui.toggleEditMode();
    // Measured again after the first resize, as the starting point for the second wait.
    const wxSize second = ui->GetClientSize();
    ui->SetSize(1000, 700);
    ASSERT_TRUE(waitForClientSize(ui, [&](wxSize client) { return client.x > second.x; }));
    ui.move(410, 400);
    EXPECT_EQ(ui.shown().GetSize(), ui->GetClientSize());
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
}

TEST(Edit, AGrabBeyondTheShrunkDrawingIsDropped) {
    FrameDriver ui;
    twoLinesInEditMode(ui);
    ui.move(300, 300, Button::Left);
    ASSERT_EQ(OmbrelFrm::selObj, 1);
    // Back moves the held shape to the stack. selObj is still 1 while the last index is now 0, so
    // the next motion has to check it before using it on arrObj.
    ui.command(ID_TOOL_BACK_1036);
    ASSERT_EQ(OmbrelFrm::itemsCount, 0);

    // The grabbed shape is on the stack now: nothing may move it.
    ui.move(320, 320, Button::Left);
    EXPECT_EQ(OmbrelFrm::selObj, -1);
    EXPECT_TRUE(pointIs(ui->arrBack[0]->startPoint, 300, 300));
    // The same drag can go on to grab a shape that is still drawn.
    ui.move(100, 100, Button::Left);
    EXPECT_EQ(OmbrelFrm::selObj, 0);
    ui.move(90, 90, Button::Left);
    ui.move(90, 90);
    EXPECT_TRUE(pointIs(ui->arrObj[0]->startPoint, 90, 90));
    EXPECT_EQ(OmbrelFrm::lastSelObj, 0);
}

struct ButtonCase {
    const char* name;
    Button button;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class EveryButton : public testing::TestWithParam<ButtonCase> {};

TEST_P(EveryButton, DrawsAndEditsLikeTheLeftButton) {
    const Button b = GetParam().button;
    FrameDriver ui;
    ui.drag({{30, 40}, {80, 40}, {130, 90}}, b);
    ASSERT_EQ(OmbrelFrm::itemsCount, 0);
    EXPECT_TRUE(pointIs(ui->arrObj[0]->startPoint, 30, 40));
    EXPECT_TRUE(pointIs(ui->arrObj[0]->nextPoint, 130, 90));
    EXPECT_TRUE(backEnabled(ui));

    ui.toggleEditMode();
    // The press is on the end of the line, which the last of the three drawing motions put at
    // (130, 90).
    ui.drag({{130, 90}, {200, 150}}, b);
    EXPECT_TRUE(pointIs(ui->arrObj[0]->nextPoint, 200, 150));
    EXPECT_EQ(OmbrelFrm::lastSelObj, 0);
    EXPECT_EQ(pixelAt(ui.shown(), 200, 150), anchorGreen);
}

INSTANTIATE_TEST_SUITE_P(LeftMiddleRight, EveryButton,
                         testing::Values(ButtonCase{"Left", Button::Left},
                                         ButtonCase{"Middle", Button::Middle},
                                         ButtonCase{"Right", Button::Right}),
                         [](const testing::TestParamInfo<ButtonCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Choosing tools.

struct ToolCommand {
    const char* name;
    int id;
    OmbrelFrm::toolList tool;
    const char* status;
    std::function<bool(Object*)> isKind;
};

void PrintTo(const ToolCommand& c, std::ostream* os) {
    *os << c.name;
}

const ToolCommand toolCommands[] = {
    {"LineMenu", ID_MNU_LINE_1016, OmbrelFrm::line, "Selected tool: Line",
     [](Object* s) { return dynamic_cast<Line*>(s) != nullptr; }},
    {"LineTool", ID_TOOL_LINE_1040, OmbrelFrm::line, "Selected tool: Line",
     [](Object* s) { return dynamic_cast<Line*>(s) != nullptr; }},
    {"RectangleMenu", ID_MNU_RECTANGLE_1017, OmbrelFrm::rectangle, "Selected tool: Rectangle",
     [](Object* s) { return dynamic_cast<Rect*>(s) != nullptr; }},
    {"RectangleTool", ID_TOOL_RECTANGLE_1043, OmbrelFrm::rectangle, "Selected tool: Rectangle",
     [](Object* s) { return dynamic_cast<Rect*>(s) != nullptr; }},
    {"CircleMenu", ID_MNU_CIRCLE_1018, OmbrelFrm::circle, "Selected tool: Circle",
     [](Object* s) { return dynamic_cast<Circle*>(s) != nullptr; }},
    {"CircleTool", ID_TOOL_CIRCLE_1044, OmbrelFrm::circle, "Selected tool: Circle",
     [](Object* s) { return dynamic_cast<Circle*>(s) != nullptr; }},
    {"PolylineMenu", ID_MNU_POLYLINE_1019, OmbrelFrm::polygon, "Selected tool: Polygon",
     [](Object* s) { return dynamic_cast<Poly*>(s) != nullptr; }},
    {"PenTool", ID_TOOL_PEN_1045, OmbrelFrm::polygon, "Selected tool: Polygon",
     [](Object* s) { return dynamic_cast<Poly*>(s) != nullptr; }},
    {"RoundRectangleMenu", ID_MNU_ROUNDRECTANGLE_1071, OmbrelFrm::rrect,
     "Selected tool: Round Rectangle",
     [](Object* s) { return dynamic_cast<RRect*>(s) != nullptr; }},
    {"RoundRectangleTool", ID_TOOL_ROUNDRECTANGLE_1042, OmbrelFrm::rrect,
     "Selected tool: Round Rectangle",
     [](Object* s) { return dynamic_cast<RRect*>(s) != nullptr; }},
    {"EllipseMenu", ID_MNU_ELLIPSA_1072, OmbrelFrm::ellipse, "Selected tool: Ellipse",
     [](Object* s) { return dynamic_cast<Ellip*>(s) != nullptr; }},
};

class ToolChoice : public testing::TestWithParam<ToolCommand> {};

// From edit mode with anchors shown and a shape still counted as being drawn.
TEST_P(ToolChoice, LeavesEditModeWritesTheStatusAndDoesNotRepaint) {
    const ToolCommand& c = GetParam();
    FrameDriver ui;
    drawLine(ui, {20, 20}, {200, 20});
    // The second line is left without the final motion that would finish it, so nowDraw is still
    // true when the edit mode is switched on.
    ui.move(20, 60, Button::Left);
    ui.move(200, 60, Button::Left);
    ui.toggleEditMode();
    ASSERT_TRUE(ui->WxToggleButton1->GetValue());
    ASSERT_EQ(OmbrelFrm::select, 1);
    ASSERT_TRUE(ui->nowDraw) << "the edit toggle leaves a shape in progress alone";
    ASSERT_EQ(ui->SB->GetStatusText(0), "") << "the edit toggle writes no status";
    const wxBitmap withAnchors = currentPicture(ui);
    ASSERT_TRUE(containsColour(ui.shown(), anchorGreen));

    ui.command(c.id);
    EXPECT_EQ(ui->tool, c.tool);
    EXPECT_EQ(ui->SB->GetStatusText(0), c.status);
    EXPECT_FALSE(ui->WxToggleButton1->GetValue());
    EXPECT_EQ(OmbrelFrm::select, -1);
    EXPECT_FALSE(ui->nowDraw);
    // The anchors stay on screen until the next rendering.
    EXPECT_TRUE(currentPicture(ui).IsSameAs(withAnchors));

    // The next drag draws a new shape of the chosen kind, without anchors.
    ui.drag({{300, 300}, {340, 300}, {400, 360}});
    ASSERT_EQ(OmbrelFrm::itemsCount, 2);
    EXPECT_TRUE(c.isKind(ui->arrObj[2]));
    // The interrupted line keeps its end at (200, 60), so the drag above created shape 2 instead
    // of stretching shape 1.
    EXPECT_TRUE(pointIs(ui->arrObj[1]->nextPoint, 200, 60));
    EXPECT_FALSE(containsColour(ui.shown(), anchorGreen));

    // Choosing the same tool again changes nothing but writes the text again.
    ui->SB->SetStatusText("", 0);
    ui.command(c.id);
    EXPECT_EQ(ui->tool, c.tool);
    EXPECT_EQ(ui->SB->GetStatusText(0), c.status);
}

INSTANTIATE_TEST_SUITE_P(MenuAndToolbar, ToolChoice, testing::ValuesIn(toolCommands),
                         [](const testing::TestParamInfo<ToolCommand>& info) {
                             return std::string(info.param.name);
                         });

TEST(EditToggle, SwitchesAnchorsAndKeepsTheSelector) {
    FrameDriver ui;
    drawLine(ui, {20, 20}, {200, 20});
    // A tool other than the starting one is chosen, which shows that the toggle replaces it with
    // the selector. The command also writes a status text, so that is cleared before the toggle is
    // tested.
    ui.command(ID_TOOL_RECTANGLE_1043);
    ui->SB->SetStatusText("", 0);

    ui.toggleEditMode();
    EXPECT_EQ(ui->tool, OmbrelFrm::selector);
    EXPECT_EQ(OmbrelFrm::select, 1);
    EXPECT_TRUE(ui->WxToggleButton1->GetValue());
    // Every shape shows its anchors at once; no status text is written.
    EXPECT_EQ(pixelAt(ui.shown(), 20, 20), anchorGreen);
    EXPECT_EQ(pixelAt(ui.shown(), 110, 20), anchorGreen);
    EXPECT_EQ(pixelAt(ui.shown(), 200, 20), anchorGreen);
    EXPECT_EQ(ui->SB->GetStatusText(0), "");

    ui.toggleEditMode();
    // Leaving the anchors does not return to the rectangle tool; a tool command is needed for
    // that.
    EXPECT_EQ(ui->tool, OmbrelFrm::selector);
    EXPECT_EQ(OmbrelFrm::select, -1);
    EXPECT_FALSE(ui->WxToggleButton1->GetValue());
    EXPECT_FALSE(containsColour(ui.shown(), anchorGreen));
    // The middle anchor at (110, 20) is gone and the line below it shows again.
    EXPECT_EQ(pixelAt(ui.shown(), 110, 20), *wxBLACK);

    // A third toggle shows that select goes back and forth between 1 and -1 while the tool stays
    // the same.
    ui.toggleEditMode();
    EXPECT_EQ(OmbrelFrm::select, 1);
    EXPECT_EQ(ui->tool, OmbrelFrm::selector);
}
