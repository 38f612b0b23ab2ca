// The pictures kept between renderings: whatever the user does, the canvas
// shows exactly what a full rendering of the drawing gives, and dragging or
// hovering does not paint the shapes that do not move.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <wx/colordlg.h>
#include <wx/testing.h>

#include "frame/DragLayers.h"
#include "frame/DrawingArea.h"
#include "frame/PictureCache.h"
#include "platform/WorkerPool.h"
#include "shapes/DirectPainting.h"
#include "shapes/ShapeFactory.h"
#include "tests/support/Commands.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Screen.h"

namespace {

// A colour dialog answered with a chosen colour instead of being shown.
class ChooseColour : public wxExpectModalBase<wxColourDialog, ChooseColour> {
public:
    explicit ChooseColour(const wxColour& c) : colour(c) {}

protected:
    int OnInvoked(wxColourDialog* dialog) const override {
        dialog->GetColourData().SetColour(colour);
        return wxID_OK;
    }

private:
    wxColour colour;
};

// Where two pictures differ: the box around the differing pixels.
std::string whereDifferent(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return "(in size)";
    wxRect box;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (pixelAt(a, x, y) != pixelAt(b, x, y))
                box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
    std::ostringstream out;
    out << "(device pixels " << box.x << "," << box.y << " " << box.width << "x" << box.height
        << ")";
    return out.str();
}

// Drives the window at random and, after every event that renders, compares
// the canvas with a full rendering of the drawing; after every event that
// does not render, checks that the canvas kept its picture. Reading the
// screen, it checks the same of what the window shows.
class RandomSession {
public:
    RandomSession(unsigned seed, bool readScreen = false)
        : seed(seed), rng(seed), readScreen(readScreen), startScale(scale()) {}

    int scale() { return static_cast<int>(frame().paintspace->GetContentScaleFactor()); }

    // Empty when every picture matched; else what went wrong, and where.
    std::string run(int actions) {
        for (int a = 0; a < actions && failure.empty(); ++a)
            act();
        return failure;
    }

    // Steps laid from the layers kept for a drag: the run went that way too.
    long layerUpdates() { return frame().pictureCache().counters().layerUpdates; }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    OmbrelFrm& frame() { return ui.frame(); }
    wxSize client() { return frame().GetClientSize(); }

    // A point on the canvas, now and then a little off it.
    wxPoint anywhere() {
        const wxSize c = client();
        if (chance(5))
            return wxPoint(pick(-60, c.x + 60), pick(-60, c.y + 60));
        return wxPoint(pick(0, std::max(c.x - 1, 0)), pick(0, std::max(c.y - 1, 0)));
    }

    Button button() {
        const int b = pick(0, 9);
        return b == 0 ? Button::Middle : b == 1 ? Button::Right : Button::Left;
    }

    // Runs one event and checks the canvas against what it must show.
    template <typename Event> void check(const std::string& what, bool renders, Event event) {
        if (!failure.empty())
            return;
        const wxImage before = ui.shown();
        const wxImage screenBefore = readScreen && !renders ? canvasOnScreen(ui) : wxImage();
        event();
        ++events;
        const wxImage shown = ui.shown();
        if (renders) {
            const wxImage full = ui.freshRender();
            if (!samePixels(shown, full))
                fail(what,
                     "the canvas differs from a full rendering " + whereDifferent(shown, full));
            else if (readScreen && !screenShowsFullRendering())
                fail(what, "the screen differs from a full rendering");
        } else if (before.IsOk() != shown.IsOk() || (before.IsOk() && !samePixels(before, shown))) {
            fail(what, "the canvas changed without a rendering");
        } else if (readScreen && client() == clientBefore &&
                   !samePixels(canvasOnScreen(ui), screenBefore)) {
            fail(what, "the screen changed without a rendering");
        }
        clientBefore = client();
    }

    // The window system may settle a resize late, and the canvas follows it;
    // on a busy machine that can take a while. Wait until the screen shows
    // exactly what a full rendering at the canvas's size then gives.
    bool screenShowsFullRendering() {
        return waitUntil([&] { return samePixels(canvasOnScreen(ui), ui.freshRender()); }, 30000);
    }

    void fail(const std::string& what, const std::string& why) {
        std::ostringstream out;
        out << "seed " << seed << ", event " << events << " (" << what << "): " << why
            << "; drawing of " << OmbrelFrm::itemsCount + 1 << " shapes, anchors "
            << OmbrelFrm::select << ", client " << client().x << "x" << client().y;
        failure = out.str();
    }

    void motion(wxPoint p, Button held) {
        const bool dragging = held != Button::None;
        bool renders;
        if (frame().tool == OmbrelFrm::selector)
            renders = true;
        else if (dragging)
            renders = frame().nowDraw && OmbrelFrm::itemsCount >= 0;
        else
            renders = frame().nowDraw;
        std::ostringstream what;
        what << "motion " << p.x << "," << p.y << (dragging ? " held" : "");
        check(what.str(), renders, [&] { ui.move(p.x, p.y, held); });
    }

    void drawShape() {
        const int tool = drawingTools[pick(0, 5)];
        check("tool " + std::to_string(tool), false, [&] { ui.command(tool); });
        const Button held = button();
        wxPoint p = anywhere();
        const int steps = pick(1, 8);
        for (int i = 0; i < steps; ++i) {
            motion(p, held);
            p = chance(70) ? wxPoint(p.x + pick(-90, 90), p.y + pick(-90, 90)) : anywhere();
        }
        if (chance(85))
            motion(p, Button::None);
    }

    void editShape() {
        if (frame().tool != OmbrelFrm::selector)
            check("edit toggle", true, [&] { ui.toggleEditMode(); });
        const Button held = button();
        wxPoint at = anywhere();
        if (OmbrelFrm::itemsCount >= 0 && chance(90)) {
            const Object* shape = frame().arrObj[pick(0, OmbrelFrm::itemsCount)];
            const int which = pick(0, 2);
            const Point p = which == 0   ? shape->startPoint
                            : which == 1 ? shape->nextPoint
                                         : shape->middleAnchor();
            at = wxPoint(p.x + pick(-2, 2), p.y + pick(-2, 2));
        }
        motion(at, held);
        const int steps = pick(0, 8);
        for (int i = 0; i < steps; ++i) {
            at = chance(80) ? wxPoint(at.x + pick(-60, 60), at.y + pick(-60, 60)) : anywhere();
            motion(at, held);
        }
        if (chance(85))
            motion(at, Button::None);
    }

    // A long freehand stroke that wanders and crosses itself.
    void drawLongStroke() {
        check("freehand tool", false, [&] { ui.command(ID_TOOL_PEN_1045); });
        wxPoint p = anywhere();
        const int steps = pick(30, 160);
        for (int i = 0; i < steps; ++i) {
            motion(p, Button::Left);
            p = wxPoint(p.x + pick(-70, 70), p.y + pick(-70, 70));
        }
        motion(p, Button::None);
    }

    // The display's scale goes from 2 to 1 or back, as when the window moves
    // to another monitor (where the screen is large enough for scale 2).
    void rescale() {
        const int next = scale() == 2 ? 1 : 2;
        check("display scale " + std::to_string(next), true, [&] {
            setDisplayScale(next);
            waitUntil([&] { return scale() == next && ui.shown().GetSize() == client() * next; });
        });
    }

    void hover() {
        const int steps = pick(1, 4);
        for (int i = 0; i < steps; ++i)
            motion(anywhere(), Button::None);
    }

    void back() {
        const bool allowed = OmbrelFrm::itemsCount >= 0 && OmbrelFrm::backCount < 10;
        check("back", allowed,
              [&] { ui.command(chance(50) ? ID_TOOL_BACK_1036 : ID_MNU_BACK_1084); });
    }

    void forward() {
        const bool allowed = OmbrelFrm::backCount > 0;
        check("undo", allowed,
              [&] { ui.command(chance(50) ? ID_TOOL_UNDO_1038 : ID_MNU_UNDO_1085); });
    }

    void restyle() {
        const int id = styleCommands[pick(0, 15)].id;
        check("style " + std::to_string(id), frame().selectedShape() != nullptr,
              [&] { ui.command(id); });
    }

    void respin() {
        const bool width = chance(60);
        const int value = width ? pick(1, 5) : pick(0, 100);
        check(width ? "pen width" : "corner radius", frame().selectedShape() != nullptr,
              [&] { ui.setSpin(width ? ID_PENWIDTH_1050 : ID_ROUNDSPIN_1061, value); });
    }

    void recolour() {
        const wxColour colour(pick(0, 255), pick(0, 255), pick(0, 255));
        const int id = chance(50) ? ID_MNU_SETFOREGROUND_1010 : ID_MNU_SETBACKGROUND_1011;
        check("colour " + std::to_string(id), frame().selectedShape() != nullptr,
              [&] { wxTEST_DIALOG(ui.command(id), ChooseColour(colour)); });
    }

    void resize() { resizeTo(wxSize(pick(200, 900), pick(150, 650))); }

    // Any odd amount from -61 to 61.
    int oddStep() { return 2 * pick(-31, 30) + 1; }

    // A shape drawn across the right or bottom edge at a slant or in a curve,
    // with a wide or dashed pen, then the window grown or shrunk by odd
    // amounts: where cairo cuts the shape at the canvas's edges moves.
    void resizeAcrossAnEdge() {
        const int tools[] = {ID_TOOL_LINE_1040, ID_TOOL_CIRCLE_1044, ID_TOOL_ROUNDRECTANGLE_1042,
                             ID_MNU_ELLIPSA_1072};
        const int dashes[] = {ID_MNU_SOLID_1013, ID_MNU_SHORTDASH_1063, ID_MNU_DASH_1064,
                              ID_MNU_LONGDASH_1065, ID_MNU_DOTDASH_1066};
        check("tool across an edge", false, [&] { ui.command(tools[pick(0, 3)]); });
        const wxSize c = client();
        const bool right = chance(50);
        const wxPoint from = right ? wxPoint(c.x - pick(5, 120), pick(0, c.y - 1))
                                   : wxPoint(pick(0, c.x - 1), c.y - pick(5, 120));
        const wxPoint to = right ? wxPoint(c.x + pick(10, 200), from.y + pick(-150, 150))
                                 : wxPoint(from.x + pick(-150, 150), c.y + pick(10, 200));
        motion(from, Button::Left);
        motion(to, Button::Left);
        motion(to, Button::None);
        const bool selected = frame().selectedShape() != nullptr;
        check("pen width", selected, [&] { ui.setSpin(ID_PENWIDTH_1050, pick(1, 100)); });
        check("pen style", selected, [&] { ui.command(dashes[pick(0, 4)]); });
        const wxSize now = client();
        resizeTo(wxSize(std::clamp(now.x + oddStep(), 200, 900),
                        std::clamp(now.y + oddStep(), 150, 650)));
    }

    void resizeTo(wxSize size) {
        // Growing paints the new strips, shrinking keeps what is left; both
        // paint again the bands along the edges that moved.
        check("resize", true, [&] {
            frame().SetClientSize(size);
            FrameDriver::pump();
            // What the screen shows is judged once the window system has
            // given the window its new size.
            if (readScreen)
                waitForClientSize(ui, [&](wxSize now) { return now == size; });
        });
    }

    void act() {
        const int roll = pick(1, 100);
        if (roll <= 30)
            drawShape();
        else if (roll <= 55)
            editShape();
        else if (roll <= 60)
            hover();
        else if (roll <= 64)
            check("edit toggle", true, [&] { ui.toggleEditMode(); });
        else if (roll <= 70)
            back();
        else if (roll <= 75)
            forward();
        else if (roll <= 86)
            restyle();
        else if (roll <= 90)
            respin();
        else if (roll <= 92)
            recolour();
        else if (roll <= 94)
            resize();
        else if (roll <= 96)
            resizeAcrossAnEdge();
        else if (roll <= 98)
            drawLongStroke();
        else if (roll <= 99 && readScreen && startScale == 2)
            rescale();
        else
            check("new", true, [&] { ui.command(ID_MNU_NEW_1006); });
    }

    unsigned seed;
    std::mt19937 rng;
    bool readScreen;
    FrameDriver ui;
    int startScale;
    wxSize clientBefore;
    int events = 0;
    std::string failure;
};

class RandomUse : public testing::TestWithParam<unsigned> {};

TEST_P(RandomUse, CanvasAlwaysShowsExactlyTheFullRendering) {
    RandomSession session(GetParam());
    const std::string failure = session.run(160);
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_GT(session.layerUpdates(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUse, testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// The same, judged from the screen, at display scales 1 and 2: what the window
// shows after each rendering is exactly a full rendering at the display's
// resolution, and nothing else changes it.
struct ScreenRun {
    int scale;
    unsigned seed;
};

void PrintTo(const ScreenRun& run, std::ostream* os) {
    *os << "scale " << run.scale << ", seed " << run.seed;
}

std::string screenRunName(const testing::TestParamInfo<ScreenRun>& info) {
    return "scale" + std::to_string(info.param.scale) + "_seed" + std::to_string(info.param.seed);
}

class RandomUseOnScreen : public testing::TestWithParam<ScreenRun> {};

TEST_P(RandomUseOnScreen, ScreenAlwaysShowsExactlyTheFullRendering) {
    if (rerunOnOwnDisplay(GetParam().scale))
        return;
    RandomSession session(GetParam().seed, true);
    ASSERT_EQ(session.scale(), GetParam().scale);
    const std::string failure = session.run(160);
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_GT(session.layerUpdates(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, RandomUseOnScreen,
                         testing::Values(ScreenRun{1, 11}, ScreenRun{1, 12}, ScreenRun{2, 11},
                                         ScreenRun{2, 12}),
                         screenRunName);

// A rectangle that counts how often it is painted.
class CountedRect : public Rect {
public:
    CountedRect(Point from, Point to, int* paints) : Rect(from), paints(paints) { setPoint(to); }
    void paint(wxMemoryDC& dc, int select) override {
        ++*paints;
        Rect::paint(dc, select);
    }

private:
    int* paints;
};

// A grid of counted rectangles put straight into the store, then shown.
class CountedDrawing : public testing::Test {
protected:
    void SetUp() override {
        ui->SetClientSize(640, 480);
        FrameDriver::pump();
    }

    void add(int count, int fillStyle) {
        for (int i = 0; i < count; ++i) {
            const int x = 20 + (i % 10) * 60, y = 20 + (i / 10) * 60;
            auto* shape = new CountedRect(Point(x, y), Point(x + 70, y + 70), &paints);
            shape->setParams(1 + i % 5, wxColour(40 * (i % 6), 200, 30 * (i % 8)),
                             wxColour(0, 0, 120 + i));
            shape->setBgFill(fillStyle);
            ui->appendShape(shape);
        }
        ui->drawingChanged();
        ui->paint(true);
    }

    // Grabs shape `index` by its middle anchor, in edit mode; where it was grabbed.
    Point grab(int index) {
        const Point middle = ui->arrObj[index]->middleAnchor();
        ui.move(middle.x, middle.y, Button::Left);
        EXPECT_EQ(OmbrelFrm::selObj, index);
        return middle;
    }

    // The reference rendering's own paints are not counted.
    void expectExact(const char* when) {
        const int counted = paints;
        EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender())) << when;
        paints = counted;
    }

    FrameDriver ui;
    int paints = 0;
};

// The shapes whose painted bounds meet an area.
int shapesMeeting(OmbrelFrm& frame, const wxRect& area) {
    int count = 0;
    for (int i = 0; i <= OmbrelFrm::itemsCount; ++i)
        count += frame.arrObj[i]->paintedBounds().Intersects(area);
    return count;
}

// The tiles of the layers kept for a drag that an area of the canvas meets.
std::set<std::pair<int, int>> tilesMeeting(OmbrelFrm& frame, const wxRect& area) {
    const int tile = DragLayers::tile;
    const wxRect a = wxRect(area).Intersect(wxRect(frame.GetClientSize()));
    std::set<std::pair<int, int>> tiles;
    for (int r = a.y / tile; !a.IsEmpty() && r <= a.GetBottom() / tile; ++r)
        for (int c = a.x / tile; c <= a.GetRight() / tile; ++c)
            tiles.insert({c, r});
    return tiles;
}

// Follows a drag step by step: a step into tiles the drag has not been
// through yet paints, besides the moving shape, only the shapes reaching
// those tiles (and a few pixels beyond, to get their edges exact); a step
// within tiles it has been through paints the moving shape alone.
class DragWatch {
public:
    DragWatch(OmbrelFrm& frame, int movingPaints) : frame(frame), movingPaints(movingPaints) {}

    void step(int painted, const wxRect& changed, int step) {
        int reaching = 0;
        bool entersNewTiles = false;
        for (const auto& key : tilesMeeting(frame, changed)) {
            if (!visited.insert(key).second)
                continue;
            entersNewTiles = true;
            const wxRect tile(key.first * DragLayers::tile, key.second * DragLayers::tile,
                              DragLayers::tile, DragLayers::tile);
            reaching += shapesMeeting(frame, wxRect(tile).Inflate(3));
        }
        if (entersNewTiles) {
            EXPECT_LE(painted, movingPaints + reaching) << "step " << step;
        } else {
            EXPECT_EQ(painted, movingPaints) << "step " << step;
            ++withinKnownTiles;
        }
    }
    int stepsWithinKnownTiles() const { return withinKnownTiles; }

private:
    OmbrelFrm& frame;
    const int movingPaints;
    std::set<std::pair<int, int>> visited;
    int withinKnownTiles = 0;
};

// Out along a line and back the same way.
Point outAndBack(Point from, int dx, int dy, int i, int steps) {
    const int k = i <= steps ? i : 2 * steps - i;
    return Point(from.x + dx * k, from.y + dy * k);
}

TEST_F(CountedDrawing, StretchingANewShapePaintsItsNeighboursOnlyWhereTheStretchFirstGoes) {
    add(40, StyleSolid);
    ui.command(ID_TOOL_RECTANGLE_1043);
    ui.move(100, 100, Button::Left);
    ui.move(110, 110, Button::Left);
    Object* drawn = ui->arrObj[OmbrelFrm::itemsCount];
    DragWatch watch(ui.frame(), 0); // the new shape does not count its paints
    for (int i = 0; i <= 12; ++i) {
        const wxRect was = drawn->paintedBounds();
        const int before = paints;
        const Point to = outAndBack(Point(150, 130), 20, 15, i, 6);
        ui.move(to.x, to.y, Button::Left);
        watch.step(paints - before, wxRect(was).Union(drawn->paintedBounds()), i);
        expectExact("while stretching");
    }
    EXPECT_GE(watch.stepsWithinKnownTiles(), 6);
    const int stretched = paints;
    ui.move(400, 300, Button::None);
    expectExact("after letting go");
    EXPECT_EQ(paints, stretched) << "letting go paints nothing";
    EXPECT_EQ(ui->pictureCache().picturesKept(), 1) << "nothing kept after letting go";
}

TEST_F(CountedDrawing, DraggingAMiddleShapePaintsItsNeighboursOnlyWhereTheDragFirstGoes) {
    add(40, StyleSolid);
    ui.toggleEditMode();
    Object* grabbed = ui->arrObj[20];
    const Point middle = grabbed->middleAnchor();
    const int before = paints;
    ui.move(middle.x, middle.y, Button::Left);
    ASSERT_EQ(OmbrelFrm::selObj, 20);
    expectExact("at the grab");
    EXPECT_EQ(paints, before) << "a grab paints nothing";
    DragWatch watch(ui.frame(), 1);
    for (int i = 1; i <= 12; ++i) {
        const wxRect was = grabbed->paintedBounds();
        const int atStep = paints;
        const Point to = outAndBack(middle, 13, -7, i, 6);
        ui.move(to.x, to.y, Button::Left);
        watch.step(paints - atStep, wxRect(was).Union(grabbed->paintedBounds()), i);
        expectExact("while dragging");
    }
    EXPECT_GE(watch.stepsWithinKnownTiles(), 6);
    const int dragged = paints;
    ui.move(middle.x, middle.y, Button::None);
    expectExact("after letting go");
    EXPECT_EQ(paints, dragged) << "letting go paints nothing";
    EXPECT_EQ(ui->pictureCache().picturesKept(), 1) << "nothing kept after letting go";
}

TEST_F(CountedDrawing, HatchedShapesAboveAreRepaintedOnlyWhereTheyBlend) {
    // Hatch patterns have half-covered pixels: there the layer above cannot
    // simply be laid over the moving shape, and the picture must still be exact.
    add(40, StyleCrossHatch);
    ui.toggleEditMode();
    const int moving = 5;
    Object* grabbed = ui->arrObj[moving];
    const Point middle = grabbed->middleAnchor();
    ui.move(middle.x, middle.y, Button::Left);
    ASSERT_EQ(OmbrelFrm::selObj, moving);
    std::set<std::pair<int, int>> visited;
    int withinKnownTiles = 0;
    for (int i = 1; i <= 12; ++i) {
        const wxRect was = grabbed->paintedBounds();
        const int atStep = paints;
        const Point to = outAndBack(middle, 25, 18, i, 6);
        ui.move(to.x, to.y, Button::Left);
        expectExact("while dragging under hatched shapes");
        const wxRect changed = wxRect(was).Union(grabbed->paintedBounds());
        bool known = true;
        for (const auto& key : tilesMeeting(ui.frame(), changed))
            known = !visited.insert(key).second && known;
        if (!known)
            continue;
        // Within tiles the drag has been through: the moving shape (laid on
        // the canvas and painted again where shapes above blend) and the
        // shapes above it there, never a shape below it.
        ++withinKnownTiles;
        int above = 0;
        for (int k = moving + 1; k <= OmbrelFrm::itemsCount; ++k)
            above += ui->arrObj[k]->paintedBounds().Intersects(wxRect(changed).Inflate(3));
        EXPECT_LE(paints - atStep, 2 + above) << "step " << i;
    }
    EXPECT_GE(withinKnownTiles, 5);
}

TEST_F(CountedDrawing, HoveringInEditModePaintsNothingAndShowsNothing) {
    add(30, StyleSolid);
    ui.toggleEditMode();
    const wxImage shownBefore = ui.shown();
    const int before = paints;
    const long updatesBefore = ui->paintspace->updates();
    for (int i = 0; i < 10; ++i) {
        ui.move(5 + 31 * i, 400 - 17 * i, Button::None);
        EXPECT_TRUE(samePixels(ui.shown(), shownBefore));
    }
    // A drag through empty space grabs nothing and changes nothing either.
    ui.move(630, 470, Button::Left);
    ui.move(625, 465, Button::Left);
    ASSERT_EQ(OmbrelFrm::selObj, -1);
    ui.move(625, 465, Button::None);
    EXPECT_EQ(paints, before);
    EXPECT_EQ(ui->paintspace->updates(), updatesBefore) << "nothing reaches the screen";
    EXPECT_TRUE(samePixels(ui.shown(), shownBefore));
}

TEST_F(CountedDrawing, GrabbingAndLettingGoShowNothing) {
    add(30, StyleSolid);
    ui.toggleEditMode();
    const long before = ui->paintspace->updates();
    const Point middle = grab(12);
    EXPECT_EQ(ui->paintspace->updates(), before) << "the grab";
    ui.move(middle.x, middle.y, Button::None);
    EXPECT_EQ(ui->paintspace->updates(), before) << "letting go";
}

TEST_F(CountedDrawing, AMoveShowsOnlyWhereTheShapeWasAndIs) {
    add(30, StyleSolid);
    ui.toggleEditMode();
    Object* shape = ui->arrObj[12];
    const wxRect was = shape->paintedBounds();
    const Point middle = grab(12);
    const long before = ui->paintspace->updates();
    ui.move(middle.x + 9, middle.y + 4, Button::Left);
    EXPECT_EQ(ui->paintspace->updates(), before + 1);
    const wxRect expected =
        wxRect(was).Union(shape->paintedBounds()).Intersect(wxRect(ui->GetClientSize()));
    EXPECT_EQ(ui->paintspace->lastArea(), expected);
    expectExact("after the move");
}

TEST_F(CountedDrawing, PicturesKeptStayFewDuringADragAndAtRest) {
    // A drag keeps nothing of its own; a step paints through a scratch
    // picture much smaller than the canvas, gone when the step is done.
    add(40, StyleCrossHatch);
    ui.toggleEditMode();
    const Point middle = grab(5);
    for (int i = 1; i <= 6; ++i)
        ui.move(middle.x + 25 * i, middle.y + 18 * i, Button::Left);
    EXPECT_LE(ui->pictureCache().mostPicturesKept(), 2);
    ui.move(middle.x + 150, middle.y + 108, Button::None);
    EXPECT_EQ(ui->pictureCache().picturesKept(), 1) << "edit mode, at rest";
    ui.command(ID_TOOL_RECTANGLE_1043);
    ui.drag({{100, 100}, {160, 150}, {220, 200}});
    EXPECT_EQ(ui->pictureCache().picturesKept(), 1) << "drawing, at rest";
    expectExact("after drawing");
}

TEST_F(CountedDrawing, ChangesBetweenMotionsAreShownAtTheNextMotion) {
    add(20, StyleSolid);
    ui.toggleEditMode();
    const Point middle = ui->arrObj[10]->middleAnchor();
    ui.move(middle.x, middle.y, Button::Left);
    ui.move(middle.x + 30, middle.y + 30, Button::Left);
    ASSERT_EQ(OmbrelFrm::selObj, 10);
    // Restyling, resizing and taking shapes back in the middle of a drag.
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"fill style", [&] { ui.command(ID_MNU_FILLCROSSHATCH_1080); }},
        {"pen style", [&] { ui.command(ID_MNU_DASH_1064); }},
        {"pen width", [&] { ui.setSpin(ID_PENWIDTH_1050, 4); }},
        {"resize",
         [&] {
             ui->SetClientSize(500, 380);
             FrameDriver::pump();
         }},
        {"anchors hidden", [&] { ui.toggleEditMode(); }},
        {"back", [&] { ui.command(ID_TOOL_BACK_1036); }},
        {"undo", [&] { ui.command(ID_TOOL_UNDO_1038); }},
    };
    int dx = 30;
    for (const Step& step : steps) {
        step.run();
        dx += 11;
        ui.move(middle.x + dx, middle.y + 20, Button::Left);
        expectExact(step.name);
    }
}

// The picture cache alone, without the window system, which may settle a
// new size in steps: growing the canvas paints each shape that reaches the
// new strips (or the bands inside the old edges) once, however many strips
// it reaches, and gives exactly a full rendering at the new size.
TEST(CanvasGrowth, EachShapeInTheNewStripsIsPaintedOnce) {
    int paints = 0;
    std::vector<std::unique_ptr<Object>> owned;
    // Shapes across the bottom right corner reach both new strips.
    for (int i = 0; i < 60; ++i) {
        owned.push_back(std::make_unique<CountedRect>(Point(560 + i, 400 + i % 7),
                                                      Point(700 - i % 5, 560), &paints));
        owned.back()->setParams(1 + i % 3, wxColour(4 * i, 90, 200), wxColour(0, 2 * i, 60));
    }
    for (int i = 0; i < 20; ++i)
        owned.push_back(std::make_unique<CountedRect>(Point(10 + 25 * i, 30 + 9 * i),
                                                      Point(80 + 25 * i, 120 + 9 * i), &paints));
    std::vector<Object*> shapes;
    for (auto& shape : owned)
        shapes.push_back(shape.get());
    PictureCache::Scene scene{shapes.data(), static_cast<int>(shapes.size()), -1, wxSize(640, 480),
                              1.0};
    PictureCache cache;
    wxBitmap canvas;
    cache.everythingChanged(scene);
    cache.update(canvas, scene);

    scene.size = wxSize(700, 540);
    const int before = paints;
    ASSERT_TRUE(cache.resized(canvas, scene));
    cache.update(canvas, scene);
    EXPECT_EQ(cache.counters().fullRenders, 1);
    const int band = PictureCache::edgeBand;
    const wxRect bands[] = {wxRect(640 - band, 0, 60 + band, 540),
                            wxRect(0, 480 - band, 700, 60 + band)};
    int reaching = 0;
    for (Object* shape : shapes) {
        const wxRect bounds = shape->paintedBounds();
        reaching += bounds.Intersects(wxRect(bands[0]).Inflate(clipSlack)) ||
                    bounds.Intersects(wxRect(bands[1]).Inflate(clipSlack));
    }
    EXPECT_EQ(reaching, 60);
    EXPECT_EQ(paints - before, reaching);
    wxBitmap full(scene.size);
    {
        wxMemoryDC dc(full);
        paintOnWhite(dc, shapes.data(), scene.count, -1);
    }
    EXPECT_TRUE(samePixels(canvas.ConvertToImage(), full.ConvertToImage()));
}

// A change whose area meets nearly every shape costs a little less to paint
// in part than a full rendering on one thread, but more than one shared out
// over two render threads: the cache renders it all where it has the threads,
// and in both ways gives exactly a full rendering. A shape that the threads
// cannot paint (a pen of no width, only the toolkit draws) keeps every full
// rendering on the window's thread, and the price follows.
TEST(CostOfAll, AFullRenderingIsPricedAtTheShareOfEachRenderThread) {
    int paints = 0;
    std::vector<std::unique_ptr<Object>> owned;
    for (int i = 0; i < 400; ++i) {
        owned.push_back(std::make_unique<CountedRect>(Point(100 + i % 50, 100 + i % 40),
                                                      Point(300, 260), &paints));
        owned.back()->setParams(1 + i % 3, wxColour(i % 256, 90, 200), wxColour(0, i % 200, 60));
    }
    std::vector<Object*> shapes;
    for (auto& shape : owned)
        shapes.push_back(shape.get());
    const PictureCache::Scene scene{shapes.data(), static_cast<int>(shapes.size()), -1,
                                    wxSize(640, 480), 1.0};
    WorkerPool pool(2);
    struct Case {
        const char* name;
        WorkerPool* threads;
        int lastPenWidth;
        bool shared;
    };
    const Case cases[] = {
        {"one thread", nullptr, 2, false},
        {"two render threads", &pool, 2, DirectPainting::available},
        {"two render threads, a shape only the toolkit paints", &pool, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shapes.back()->width = c.lastPenWidth;
        PictureCache cache;
        cache.renderOn(c.threads);
        wxBitmap canvas;
        cache.everythingChanged(scene);
        cache.update(canvas, scene);
        const wxRect was = shapes[0]->paintedBounds();
        shapes[0]->setParams(2, wxColour(10, 200, 30), wxColour(200, 0, 60));
        cache.shapeChanged(scene, 0, was);
        cache.update(canvas, scene);
        wxBitmap full(scene.size);
        {
            wxMemoryDC dc(full);
            paintOnWhite(dc, shapes.data(), scene.count, -1);
        }
        EXPECT_TRUE(samePixels(canvas.ConvertToImage(), full.ConvertToImage()));
        EXPECT_EQ(cache.counters().fullRenders, c.shared ? 2 : 1);
        EXPECT_EQ(cache.counters().areaUpdates, c.shared ? 0 : 1);
        EXPECT_EQ(cache.counters().renderedOnThreads, c.shared ? 2 : 0);
        shapes[0]->setParams(1, wxColour(0, 90, 200), wxColour(0, 0, 60));
    }
}

TEST_F(CountedDrawing, AChangeOfDisplayScaleRendersEverythingAgain) {
    add(10, StyleSolid);
    ui->paintspace->picture() = wxBitmap(); // as if drawn for the old display
    const long renders = ui->pictureCache().counters().fullRenders;
    const long updates = ui->paintspace->updates();
    wxDPIChangedEvent changed(wxSize(96, 96), wxSize(192, 192));
    changed.SetEventObject(&ui.frame());
    ui->GetEventHandler()->ProcessEvent(changed);
    EXPECT_EQ(ui->pictureCache().counters().fullRenders, renders + 1);
    EXPECT_EQ(ui->paintspace->updates(), updates + 1);
    expectExact("after the change");
}

} // namespace

// A change of the display's scale while the program runs: the canvas is drawn
// again at the new scale at once, with no command needed, and the screen
// shows it pixel for pixel.
TEST(DisplayScale, AChangeWhileRunningDrawsTheCanvasAtTheNewScaleAtOnce) {
    if (rerunOnOwnDisplay(2))
        return;
    FrameDriver ui;
    ui->SetClientSize(420, 300);
    ASSERT_TRUE(waitForClientSize(ui, [](wxSize now) { return now == wxSize(420, 300); }));
    ui.command(ID_TOOL_RECTANGLE_1043);
    ui.drag({{30, 40}, {31, 41}, {200, 170}});
    ui.command(ID_TOOL_PEN_1045);
    ui.drag({{100, 250}, {150, 60}, {220, 240}, {300, 50}, {380, 260}});
    ASSERT_EQ(ui->paintspace->GetContentScaleFactor(), 2.0);
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const long renders = ui->pictureCache().counters().fullRenders;
        setDisplayScale(scale);
        ASSERT_TRUE(waitUntil([&] {
            return ui->paintspace->GetContentScaleFactor() == scale &&
                   ui.shown().GetSize() == ui->GetClientSize() * scale;
        })) << "the canvas was not drawn at the new scale";
        EXPECT_GT(ui->pictureCache().counters().fullRenders, renders);
        EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
        EXPECT_TRUE(waitUntil([&] { return samePixels(canvasOnScreen(ui), ui.freshRender()); }))
            << "the screen does not show the drawing at the new scale";
    }
}

// Growing the window paints just the new strips (and the bands inside the
// old edges), and what reaches into them shows at once; shrinking paints
// only the bands inside the new edges. The screen shows the drawing.
TEST(WindowSize, GrowingPaintsTheNewStripsAndShrinkingOnlyTheBandsAtTheEdges) {
    if (rerunOnOwnDisplay())
        return;
    FrameDriver ui;
    ui->SetClientSize(400, 300);
    ASSERT_TRUE(waitForClientSize(ui, [](wxSize now) { return now == wxSize(400, 300); }));
    ui.command(ID_TOOL_RECTANGLE_1043);
    // A rectangle that runs past the canvas's right and bottom edges.
    ui.drag({{250, 180}, {251, 181}, {600, 480}});
    ui.command(ID_TOOL_LINE_1040);
    ui.drag({{20, 20}, {21, 21}, {380, 40}});
    const PictureCache::Counters before = ui->pictureCache().counters();
    ui->SetClientSize(560, 420);
    ASSERT_TRUE(waitForClientSize(ui, [](wxSize now) { return now == wxSize(560, 420); }));
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
    EXPECT_NE(pixelAt(ui.shown(), 500, 380), wxColour(255, 255, 255))
        << "the rectangle's fill shows in the new area";
    EXPECT_EQ(ui->pictureCache().counters().fullRenders, before.fullRenders);
    EXPECT_GT(ui->pictureCache().counters().areaUpdates, before.areaUpdates);
    EXPECT_TRUE(waitUntil([&] { return samePixels(canvasOnScreen(ui), ui.freshRender()); }))
        << "the screen does not show the grown drawing";

    const PictureCache::Counters grown = ui->pictureCache().counters();
    ui->SetClientSize(300, 200);
    ASSERT_TRUE(waitForClientSize(ui, [](wxSize now) { return now == wxSize(300, 200); }));
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
    EXPECT_EQ(ui->pictureCache().counters().fullRenders, grown.fullRenders);
    // The rectangle reaches both bands, the line the right-hand one.
    const int band = PictureCache::edgeBand;
    const wxRect bands[] = {wxRect(300 - band, 0, band, 200), wxRect(0, 200 - band, 300, band)};
    int reaching = 0;
    for (const wxRect& band : bands)
        reaching += shapesMeeting(ui.frame(), wxRect(band).Inflate(clipSlack));
    EXPECT_EQ(reaching, 3);
    EXPECT_LE(ui->pictureCache().counters().shapesPainted - grown.shapesPainted, reaching);
    EXPECT_LE(ui->pictureCache().mostPicturesKept(), 2);
}

namespace {

// Shapes that cross the canvas's right and bottom edges at every size the
// window takes below, at slants and in curves: diagonal lines, wide dashed
// lines, ellipses, circles and rounded rectangles, with pens of any width.
// Cairo's cut at a picture's edge shows in the pixels next to it.
void drawAcrossTheEdges(FrameDriver& ui, unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const ShapeKind kinds[] = {ShapeKind::Line, ShapeKind::Ellipse, ShapeKind::Circle,
                               ShapeKind::RoundRectangle};
    const int penStyles[] = {StyleSolid, StyleShortDash, StyleDash, StyleLongDash, StyleDotDash};
    for (int i = 0; i < 240; ++i) {
        const ShapeKind kind = kinds[i % 4];
        const bool acrossRight = i % 8 < 4;
        // Across the right edges (x 790 to 1010) or the bottom ones (y 600 to 740).
        const Point from = acrossRight ? Point(pick(690, 1000), pick(20, 700))
                                       : Point(pick(20, 960), pick(520, 730));
        const Point to = acrossRight ? Point(from.x + pick(20, 260), from.y + pick(-150, 150))
                                     : Point(from.x + pick(-150, 150), from.y + pick(20, 200));
        std::unique_ptr<Object> shape = makeShape(kind, from, pick(0, 40));
        shape->setPoint(to);
        shape->setParams(pick(1, 100), wxColour(pick(0, 255), pick(0, 200), pick(0, 255)),
                         wxColour(pick(0, 120), pick(0, 120), pick(0, 120)));
        shape->setFill(penStyles[(i / 8) % 5]);
        shape->setBgFill(i % 3 == 0 ? StyleTransparent : StyleSolid);
        ui->appendShape(shape.release());
    }
    // Small shapes far from the edges, so that painting the edges again costs
    // less than painting everything.
    for (int i = 0; i < 2000; ++i) {
        const Point from(pick(0, 560), pick(0, 440));
        std::unique_ptr<Object> shape = makeShape(kinds[i % 4], from, 4);
        shape->setPoint(Point(from.x + pick(-30, 30), from.y + pick(-30, 30)));
        ui->appendShape(shape.release());
    }
    ui->drawingChanged();
    ui->paint(true);
}

} // namespace

class EdgesOnResize : public testing::TestWithParam<ScreenRun> {};

// However the window is grown or shrunk, the canvas and the screen show
// exactly what a fresh rendering at the new size shows (what File > Save writes).
TEST_P(EdgesOnResize, GrowingAndShrinkingByOddAmountsKeepsTheCanvasExact) {
    if (rerunOnOwnDisplay(GetParam().scale))
        return;
    FrameDriver ui;
    ui->SetClientSize(860, 650);
    ASSERT_TRUE(waitForClientSize(ui, [](wxSize now) { return now == wxSize(860, 650); }));
    drawAcrossTheEdges(ui, GetParam().seed);
    const wxSize sizes[] = {{837, 623}, {941, 677}, {876, 640}, {1003, 731}, {799, 611},
                            {911, 733}, {829, 697}, {983, 607}, {801, 689}};
    for (const wxSize size : sizes) {
        SCOPED_TRACE("client " + std::to_string(size.x) + "x" + std::to_string(size.y));
        const long renders = ui->pictureCache().counters().fullRenders;
        ui->SetClientSize(size);
        ASSERT_TRUE(waitForClientSize(ui, [&](wxSize now) { return now == size; }));
        const wxImage full = ui.freshRender();
        EXPECT_TRUE(samePixels(ui.shown(), full))
            << "the canvas " << whereDifferent(ui.shown(), full);
        EXPECT_TRUE(waitUntil([&] { return samePixels(canvasOnScreen(ui), ui.freshRender()); }))
            << "the screen " << whereDifferent(canvasOnScreen(ui), ui.freshRender());
        EXPECT_EQ(ui->pictureCache().counters().fullRenders, renders)
            << "a resize paints only where it must";
    }
}

// Seed 1 once left a pixel of a wide pen's outline out of the canvas's last
// column, where a clip of two rectangles met the canvas's edge.
INSTANTIATE_TEST_SUITE_P(Scales, EdgesOnResize,
                         testing::Values(ScreenRun{1, 1}, ScreenRun{1, 3}, ScreenRun{2, 1},
                                         ScreenRun{2, 3}),
                         screenRunName);
