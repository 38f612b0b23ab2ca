// The shapes on their own: anchor geometry, hit test and anchor dragging, and
// what every kind draws into a memory bitmap, read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "shapes/Objects.h"
#include "tests/support/FrameDriver.h"

namespace {

// Background, outline, inside and anchor colours all differ, so an exact comparison tells what a
// pixel belongs to. That works only while drawing is unsmoothed, since a blended edge pixel would
// equal none of the four.
const wxColour white(255, 255, 255);
const wxColour pen(255, 0, 0);
const wxColour fill(0, 0, 255);
const wxColour anchorGreen(0, 128, 0);

// Width and height of the test bitmaps. Pixel coordinates run from 0 to 129, so a shape whose ink
// is counted or measured has to fit in that range.
const int side = 130;

using AfterPaint = std::function<void(wxMemoryDC&)>;

// Paints the shapes the way the canvas does: a fresh bitmap, smoothing off,
// cleared to white, shapes in order.
wxImage render(const std::vector<Object*>& shapes, int select, const AfterPaint& after = {},
               int w = side, int h = side) {
    // The bitmap is declared outside the inner block so that it outlives the device context
    // drawing on it and can be converted afterwards.
    wxBitmap bitmap(w, h);
    {
        wxMemoryDC dc(bitmap);
        // The shapes are passed as raw pointers and stay owned by the caller, who must keep them
        // alive until this returns.
        paintOnWhite(dc, shapes.data(), static_cast<int>(shapes.size()), select);
        // The callback runs while the bitmap is still selected and before anything resets the
        // context, so it sees the pen and brush that the last shape left behind.
        if (after)
            after(dc);
        // The bitmap has to be deselected before its pixels are read. Until then the context may
        // still hold drawing that has not reached the bitmap.
        dc.SelectObject(wxNullBitmap);
    }
    return bitmap.ConvertToImage();
}

// Shortcut for one shape. The default select of -1 draws no anchors, so tests of plain outlines
// and fills see only the shape's own ink.
wxImage render(Object& shape, int select = -1, const AfterPaint& after = {}) {
    // The explicit vector picks the other overload; the shape is borrowed, not copied.
    return render(std::vector<Object*>{&shape}, select, after);
}

// The smallest rectangle holding every pixel that is not white (empty when all are).
wxRect inkBounds(const wxImage& image) {
    // The minimum starts at the picture's size and the maximum at -1, so the first inked pixel
    // replaces all four. If none is found, x1 keeps -1, which marks the empty result.
    int x0 = image.GetWidth(), y0 = image.GetHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (pixelAt(image, x, y) != white) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // Building a wxRect from two points counts both corners as inside: (10, 40) and (49, 79) give
    // a width and height of 40, not 39.
    return x1 < 0 ? wxRect() : wxRect(wxPoint(x0, y0), wxPoint(x1, y1));
}

// True when the 5 by 5 square centred on (cx, cy) is entirely of the colour.
bool squareOf(const wxImage& image, int cx, int cy, const wxColour& colour) {
    // The square reaches two pixels to each side of the centre. For a centre at (0, 0) it would
    // ask for column -2, so tests with an anchor on the origin check its visible quarter by hand.
    for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x)
            if (pixelAt(image, x, y) != colour)
                return false;
    return true;
}

// Number of consecutive pixels of the colour met going down column x from y.
int runDown(const wxImage& image, int x, int y, const wxColour& colour) {
    // Skips pixels of other colours first, so y may start well above the run. If the colour never
    // appears, the loop stops at the bottom and the result is 0.
    while (y < image.GetHeight() && pixelAt(image, x, y) != colour)
        ++y;
    int n = 0;
    // Counts the first run only. A later run of the same colour, such as the bottom edge of a box
    // below its top edge, does not add to it.
    while (y < image.GetHeight() && pixelAt(image, x, y) == colour) {
        ++n;
        ++y;
    }
    return n;
}

// The same measurement along row y, going right from x: it skips to the first pixel of the colour,
// then counts until the colour changes or the row ends.
int runRight(const wxImage& image, int x, int y, const wxColour& colour) {
    while (x < image.GetWidth() && pixelAt(image, x, y) != colour)
        ++x;
    int n = 0;
    while (x < image.GetWidth() && pixelAt(image, x, y) == colour) {
        ++n;
        ++x;
    }
    return n;
}

// Builds a shape from its two points through setPoint, as drawing with the pointer would, then
// sets width 1 and the test colours. It suits kinds whose setPoint moves the end anchor; for a
// polyline the second point would be recorded instead, which is why placed() exists.
template <class Shape> std::unique_ptr<Object> make(Point start, Point next) {
    auto shape = std::make_unique<Shape>(start);
    shape->setPoint(next);
    // setParams takes the inside colour before the outline colour. Swapping the last two arguments
    // would still compile and would turn every expectation on pen and fill around.
    shape->setParams(1, fill, pen);
    return shape;
}

// Describes one kind of shape so that a test can loop over all of them and adapt where they
// differ, instead of repeating itself per class.
struct Kind {
    const char* name;
    bool filled;   // draws a closed outline with an inside
    bool polyline; // setPoint records a point instead of moving the end anchor
    // Makes a bare shape: no second point, no width and no colours. Tests of the initial state use
    // it directly, the others mostly go through placed().
    std::function<std::unique_ptr<Object>(Point)> create;
};

// The table behind the loops over kinds. A row added here joins all of those tests at once, so its
// two flags must match how the new class draws and how its setPoint behaves.
const std::vector<Kind> allKinds = {
    {"Line", false, false, [](Point p) { return std::unique_ptr<Object>(new Line(p)); }},
    {"Rect", true, false, [](Point p) { return std::unique_ptr<Object>(new Rect(p)); }},
    {"RRect", true, false, [](Point p) { return std::unique_ptr<Object>(new RRect(p)); }},
    {"Ellip", true, false, [](Point p) { return std::unique_ptr<Object>(new Ellip(p)); }},
    {"Circle", true, false, [](Point p) { return std::unique_ptr<Object>(new Circle(p)); }},
    {"Poly", false, true, [](Point p) { return std::unique_ptr<Object>(new Poly(p)); }},
};

// A shape of the kind with both anchor points placed (a polyline's end anchor
// placed the way an anchor drag places it) and the test colours.
std::unique_ptr<Object> placed(const Kind& kind, Point start, Point next) {
    std::unique_ptr<Object> shape = kind.create(start);
    // Writes the end anchor directly because setPoint on a polyline appends to its list. A
    // polyline made here therefore has an end anchor but no recorded points until the test adds
    // some.
    shape->nextPoint = next;
    shape->setParams(1, fill, pen);
    return shape;
}

// ---------------------------------------------------------------------------
// Anchor geometry and hit test

struct MiddleCase {
    Point start;
    Point next;
    // When false, setPoint is not called, so the shape keeps the end point it was constructed with
    // and next only serves the trace message.
    bool stretched;
    Point middle;
};

// Each coordinate is halved by integer division before adding, and C++ rounds that toward zero. So
// 3 and 5 give 1 + 2 = 3 rather than 4, -3 and -5 give -1 - 2 = -3, and 7 with 7 gives 3 + 3 = 6.
TEST(ShapeAnchors, MiddleAnchorAddsTruncatedHalves) {
    const MiddleCase cases[] = {
        {{3, 3}, {5, 5}, true, {3, 3}},    {{-3, 0}, {-5, 0}, true, {-3, 0}},
        {{101, 51}, {}, false, {50, 25}},  {{10, 20}, {30, 60}, true, {20, 40}},
        {{7, -7}, {7, -7}, true, {6, -6}},
    };
    for (const MiddleCase& c : cases) {
        // Names the failing row in the output, since the checks below are shared by all rows.
        SCOPED_TRACE("start (" + std::to_string(c.start.x) + "," + std::to_string(c.start.y) +
                     ") next (" + std::to_string(c.next.x) + "," + std::to_string(c.next.y) + ")");
        Rect shape(c.start);
        if (c.stretched)
            shape.setPoint(c.next);
        EXPECT_EQ(shape.middleAnchor().x, c.middle.x);
        EXPECT_EQ(shape.middleAnchor().y, c.middle.y);
        // The hit zone is centred on that point: 2 pixels off on both axes
        // hits, 3 pixels off on one axis misses.
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                // The return value is ignored on purpose, because another anchor may answer for
                // the point. In the first row (6, 3) is 3 pixels from the middle (3, 3) yet within
                // 2 of the end (5, 5), so only the middle flag tells what is tested here.
                shape.isPoint(Point(c.middle.x + 2 * sx, c.middle.y + 2 * sy));
                EXPECT_TRUE(shape.middle) << "2 px off (" << sx << "," << sy << ")";
                shape.isPoint(Point(c.middle.x + 3 * sx, c.middle.y));
                EXPECT_FALSE(shape.middle) << "3 px off in x, sign " << sx;
                shape.isPoint(Point(c.middle.x, c.middle.y + 3 * sy));
                EXPECT_FALSE(shape.middle) << "3 px off in y, sign " << sy;
            }
    }
}

// Before any stretch the end point is (0, 0), and it already works as an anchor there. The start
// (101, 51) and the middle (50, 25) are too far away to answer for the pointer.
TEST(ShapeAnchors, NeverStretchedShapeHasEndAnchorAtOrigin) {
    Poly shape(Point(101, 51));
    EXPECT_EQ(shape.nextPoint.x, 0);
    EXPECT_EQ(shape.nextPoint.y, 0);
    // The pointer may have a negative coordinate: the hit zone extends past the picture's edge,
    // not just its visible quarter.
    EXPECT_TRUE(shape.isPoint(Point(2, -2)));
    EXPECT_TRUE(shape.selNext);
    EXPECT_FALSE(shape.selBegin);
    EXPECT_FALSE(shape.middle);
}

// A pointer position relative to an anchor, with the expected answer. The same list is applied to
// the start, end and middle anchors.
struct Offset {
    int dx;
    int dy;
    bool hit;
};

// The zone is a square and not a circle: (2, 2) hits although it is about 2.8 pixels away, while
// (3, 0) misses. Rows such as (3, 2) show that one axis out of range is enough for a miss.
const Offset offsets[] = {
    {0, 0, true},   {2, 2, true},   {-2, -2, true}, {2, -2, true},   {-2, 2, true},
    {1, 0, true},   {0, -1, true},  {3, 0, false},  {-3, 0, false},  {0, 3, false},
    {0, -3, false}, {3, 2, false},  {2, 3, false},  {-3, -2, false}, {-2, -3, false},
    {3, 3, false},  {3, -3, false}, {30, 0, false}, {0, -30, false},
};

TEST(ShapeAnchors, EachAnchorHitsWithinTwoPixelsAndMissesAtThree) {
    // Three anchors well apart: start (20, 20), end (100, 80), middle (60, 50).
    Line shape(Point(20, 20));
    // The points are far enough apart that even the offsets of 30 reach no other anchor. From the
    // start, (30, 0) leads to (50, 20), still 30 pixels above the middle anchor.
    shape.setPoint(Point(100, 80));
    struct Anchor {
        const char* name;
        Point at;
        // A pointer to member lets one loop read whichever flag belongs to the anchor at hand.
        bool Object::*flag;
    };
    const Anchor anchors[] = {
        {"start", {20, 20}, &Object::selBegin},
        {"end", {100, 80}, &Object::selNext},
        {"middle", {60, 50}, &Object::middle},
    };
    for (const Anchor& anchor : anchors)
        for (const Offset& o : offsets) {
            SCOPED_TRACE(std::string(anchor.name) + " offset (" + std::to_string(o.dx) + "," +
                         std::to_string(o.dy) + ")");
            // The same shape is used for the whole loop, so flags left over from an earlier offset
            // would show up as failures in the checks that follow.
            const bool found = shape.isPoint(Point(anchor.at.x + o.dx, anchor.at.y + o.dy));
            EXPECT_EQ(found, o.hit);
            // Checks the two other flags too. Comparing addresses identifies the row being tested,
            // so a hit must set that one flag and a miss must leave all three clear.
            for (const Anchor& other : anchors)
                EXPECT_EQ(shape.*(other.flag), o.hit && &other == &anchor) << other.name;
        }
}

// The flags stay on the shape after isPoint returns, and setUpdatePoint later reads them to decide
// what to move. A flag surviving from an earlier hit would make a drag move the wrong point.
TEST(ShapeAnchors, EveryHitTestRewritesAllThreeFlags) {
    Rect shape(Point(3, 3));
    shape.setPoint(Point(5, 5));

    // (3, 3) is start and middle anchor; the end anchor is 2 pixels away.
    EXPECT_TRUE(shape.isPoint(Point(3, 3)));
    EXPECT_TRUE(shape.selBegin);
    EXPECT_TRUE(shape.middle);
    // The end (5, 5) is exactly 2 pixels away on both axes, the last distance that still hits. The
    // test does not stop at the first matching anchor, so all three flags are set.
    EXPECT_TRUE(shape.selNext);

    // Only the end anchor: the other two flags are cleared.
    EXPECT_TRUE(shape.isPoint(Point(7, 7)));
    EXPECT_FALSE(shape.selBegin);
    EXPECT_FALSE(shape.middle);
    EXPECT_TRUE(shape.selNext);

    // Sets all three flags again, so that the miss that follows has something to clear.
    EXPECT_TRUE(shape.isPoint(Point(3, 3)));
    // A miss clears everything left by the earlier hit.
    EXPECT_FALSE(shape.isPoint(Point(40, 40)));
    EXPECT_FALSE(shape.selBegin);
    EXPECT_FALSE(shape.middle);
    EXPECT_FALSE(shape.selNext);
}

// ---------------------------------------------------------------------------
// Anchor dragging

struct DragCase {
    // Shown in the trace. The three flags below it are the state before the drag.
    const char* name;
    bool selBegin;
    bool middle;
    bool selNext;
    // Expected position after the drag, as is next; the starting positions are the same for all
    // rows and are set in the test.
    Point start;
    Point next;
};

// The eight rows are all combinations of the three flags. When the middle wins, both points shift
// by the pointer minus the middle: (100 - 20, 100 - 40) = (80, 60), which takes (10, 20) to (90,
// 80) and (30, 60) to (110, 120).
TEST(ShapeDrag, StartBeatsMiddleBeatsEnd) {
    // Start (10, 20), end (30, 60), middle (20, 40); pointer (100, 100).
    const Point pointer(100, 100);
    const DragCase cases[] = {
        {"all three", true, true, true, {100, 100}, {30, 60}},
        {"start and end", true, false, true, {100, 100}, {30, 60}},
        {"start and middle", true, true, false, {100, 100}, {30, 60}},
        {"start only", true, false, false, {100, 100}, {30, 60}},
        {"middle and end", false, true, true, {90, 80}, {110, 120}},
        {"middle only", false, true, false, {90, 80}, {110, 120}},
        {"end only", false, false, true, {10, 20}, {100, 100}},
        {"none", false, false, false, {10, 20}, {30, 60}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ellip shape(Point(10, 20));
        shape.setPoint(Point(30, 60));
        // The flags are set by hand rather than through isPoint, because anchors this far apart
        // could not all be hit by one pointer position.
        shape.selBegin = c.selBegin;
        shape.middle = c.middle;
        shape.selNext = c.selNext;
        shape.setUpdatePoint(pointer);
        EXPECT_EQ(shape.startPoint.x, c.start.x);
        EXPECT_EQ(shape.startPoint.y, c.start.y);
        EXPECT_EQ(shape.nextPoint.x, c.next.x);
        EXPECT_EQ(shape.nextPoint.y, c.next.y);
    }
}

// The shift is measured from the same truncated middle that the hit test uses. Dragging to x 10
// moves both points by 10 - 3 = 7, giving 10 and 12; measured from the exact middle 4 it would be
// 6.
TEST(ShapeDrag, MiddleDragTranslatesByTheTruncatedMiddle) {
    // Middle anchor (3, 50): 3 = 1 + 2, not 4.
    Line shape(Point(3, 0));
    shape.setPoint(Point(5, 100));
    // These preconditions must hold before the drag: if the start flag were set as well, the start
    // alone would move and the test would exercise a different branch.
    ASSERT_TRUE(shape.isPoint(Point(3, 50)));
    ASSERT_TRUE(shape.middle);
    ASSERT_FALSE(shape.selBegin);
    ASSERT_FALSE(shape.selNext);

    shape.setUpdatePoint(Point(10, 50));
    EXPECT_EQ(shape.startPoint.x, 10);
    EXPECT_EQ(shape.nextPoint.x, 12);
    EXPECT_EQ(shape.startPoint.y, 0);
    EXPECT_EQ(shape.nextPoint.y, 100);
    // The points keep their offset, so the recomputed middle lands at 11.
    EXPECT_EQ(shape.middleAnchor().x, 11);
}

// Combines the two rules above: a hit at (3, 3) sets all three flags, and the start wins. The end
// must stay at (5, 5), so short shapes can still be stretched from their start.
TEST(ShapeDrag, HitAtTheMiddleOfCloseAnchorsMovesTheStart) {
    Rect shape(Point(3, 3));
    shape.setPoint(Point(5, 5));
    ASSERT_TRUE(shape.isPoint(Point(3, 3)));
    shape.setUpdatePoint(Point(7, 8));
    EXPECT_EQ(shape.startPoint.x, 7);
    EXPECT_EQ(shape.startPoint.y, 8);
    EXPECT_EQ(shape.nextPoint.x, 5);
    EXPECT_EQ(shape.nextPoint.y, 5);
}

// With both points on one pixel the three anchors coincide, and a single hit sets all the flags.
// Run for all kinds, since the drag must treat them alike.
TEST(ShapeDrag, CoincidingPointsDragOnlyTheStart) {
    for (const Kind& kind : allKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<Object> shape = placed(kind, Point(40, 40), Point(40, 40));
        ASSERT_TRUE(shape->isPoint(Point(41, 39)));
        EXPECT_TRUE(shape->selBegin && shape->middle && shape->selNext);
        // isPoint is not called between the steps, just as during a real drag. The flags from the
        // first hit keep deciding, so the start goes on moving even after it has left the other
        // anchors behind.
        for (const Point step : {Point(60, 70), Point(61, 72), Point(90, 10)}) {
            shape->setUpdatePoint(step);
            EXPECT_EQ(shape->startPoint.x, step.x);
            EXPECT_EQ(shape->startPoint.y, step.y);
            EXPECT_EQ(shape->nextPoint.x, 40);
            EXPECT_EQ(shape->nextPoint.y, 40);
        }
    }
}

// A polyline keeps its recorded points apart from the two anchor points. setPoint does not touch
// the end anchor, so it is still (0, 0) here and the middle anchor of (20, 20) lies at (10, 10).
TEST(ShapeDrag, PolylineAnchorDragLeavesRecordedPointsAlone) {
    Poly shape(Point(20, 20));
    shape.setPoint(Point(40, 20));
    shape.setPoint(Point(40, 40));
    ASSERT_TRUE(shape.isPoint(Point(10, 10))); // middle anchor of (20, 20) and (0, 0)
    ASSERT_TRUE(shape.middle);
    // The shift is 60 - 10 = 50 on both axes, which takes the start to (70, 70) and the end anchor
    // from the origin to (50, 50).
    shape.setUpdatePoint(Point(60, 60));
    EXPECT_EQ(shape.startPoint.x, 70);
    EXPECT_EQ(shape.startPoint.y, 70);
    EXPECT_EQ(shape.nextPoint.x, 50);
    EXPECT_EQ(shape.nextPoint.y, 50);
    // The list must keep its length and values: the drag neither appends the pointer position nor
    // moves what was recorded.
    ASSERT_EQ(shape.count(), 2);
    EXPECT_EQ(shape.at(0).x, 40);
    EXPECT_EQ(shape.at(0).y, 20);
    EXPECT_EQ(shape.at(1).x, 40);
    EXPECT_EQ(shape.at(1).y, 40);
}

// ---------------------------------------------------------------------------
// What each kind draws

TEST(ShapeKinds, NewShapesStartSolidWithNoCornerRadius) {
    for (const Kind& kind : allKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<Object> shape = kind.create(Point(12, 34));
        // 100 is the toolkit's code for a solid style, the same value that setFill and setBgFill
        // store for StyleSolid.
        EXPECT_EQ(shape->style, 100);
        EXPECT_EQ(shape->bgstyle, 100);
        EXPECT_EQ(shape->r, 0);
        EXPECT_EQ(shape->startPoint.x, 12);
        EXPECT_EQ(shape->startPoint.y, 34);
        EXPECT_EQ(shape->nextPoint.x, 0);
        EXPECT_EQ(shape->nextPoint.y, 0);
        // No anchor is marked before the first hit test, so a drag without one moves nothing.
        EXPECT_FALSE(shape->selBegin || shape->selNext || shape->middle);
    }
}

// The start is to the right of the end, so the box has to be worked out from the smaller and
// larger coordinates. The width is 50 - 10 = 40, which covers columns 10 to 49; column 50 stays
// white.
TEST(ShapeKinds, RectangleFillsTheBoxOfItsTwoPoints) {
    // Start (50, 40), end (10, 80): DrawRectangle(10, 40, 40, 40).
    std::unique_ptr<Object> shape = make<Rect>(Point(50, 40), Point(10, 80));
    const wxImage image = render(*shape);

    EXPECT_EQ(inkBounds(image), wxRect(10, 40, 40, 40));
    for (int x = 10; x <= 49; ++x) {
        EXPECT_EQ(pixelAt(image, x, 40), pen) << "top edge x " << x;
        EXPECT_EQ(pixelAt(image, x, 79), pen) << "bottom edge x " << x;
        EXPECT_EQ(pixelAt(image, x, 39), white) << "above x " << x;
        EXPECT_EQ(pixelAt(image, x, 80), white) << "below x " << x;
    }
    for (int y = 40; y <= 79; ++y) {
        EXPECT_EQ(pixelAt(image, 10, y), pen) << "left edge y " << y;
        EXPECT_EQ(pixelAt(image, 49, y), pen) << "right edge y " << y;
        EXPECT_EQ(pixelAt(image, 9, y), white) << "left of y " << y;
        EXPECT_EQ(pixelAt(image, 50, y), white) << "right of y " << y;
    }
    // Inside: the fill colour, everywhere.
    EXPECT_EQ(countPixels(image, fill), 38 * 38);
    // The outline takes the rest: 1600 - 1444 = 156 = 4 * 39, so the four corner pixels are
    // counted once each.
    EXPECT_EQ(countPixels(image, pen), 4 * 39);
}

// Pixel counts are avoided here because the exact curve is up to the toolkit. The test pins only
// what must hold for any reasonable curve: the box, its sides' middles, its centre and its
// corners.
TEST(ShapeKinds, RoundedBoxesStayInsideTheBoxAndLeaveItsCorners) {
    struct Case {
        const char* name;
        std::unique_ptr<Object> shape;
    };
    Case cases[] = {
        {"Ellip", make<Ellip>(Point(50, 40), Point(10, 80))},
        {"RRect", make<RRect>(Point(50, 40), Point(10, 80))},
    };
    // Without a radius the rounded rectangle would paint the corners of its box and fail the last
    // check. The array is not const so that this can be set.
    cases[1].shape->setRound(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxImage image = render(*c.shape);
        const wxRect ink = inkBounds(image);
        // Within the box (the toolkit may take its far edge inclusively),
        // reaching each of its four sides.
        EXPECT_TRUE(wxRect(10, 40, 41, 41).Contains(ink))
            << ink.x << "," << ink.y << " " << ink.width << "x" << ink.height;
        EXPECT_EQ(ink.x, 10);
        EXPECT_EQ(ink.y, 40);
        EXPECT_GE(ink.GetRight(), 49);
        EXPECT_GE(ink.GetBottom(), 79);
        // Outline on the sides' middles, fill in the centre.
        EXPECT_EQ(pixelAt(image, 10, 60), pen);
        EXPECT_EQ(pixelAt(image, 30, 40), pen);
        EXPECT_EQ(pixelAt(image, 30, 60), fill);
        // The corners of the box stay white.
        for (const wxPoint corner : {wxPoint(10, 40), wxPoint(49, 40), wxPoint(10, 79),
                                     wxPoint(49, 79), wxPoint(11, 41), wxPoint(48, 78)})
            EXPECT_EQ(pixelAt(image, corner.x, corner.y), white) << corner.x << "," << corner.y;
    }
}

TEST(ShapeKinds, RoundedRectangleCornersFollowTheRadius) {
    // A larger radius cuts more of each corner away; radius 0 is a plain rectangle.
    std::unique_ptr<Object> square = make<RRect>(Point(50, 40), Point(10, 80));
    std::unique_ptr<Object> plain = make<Rect>(Point(50, 40), Point(10, 80));
    // With the initial radius of 0 the two pictures must agree in each pixel, which also makes the
    // plain rectangle a fair starting count for the loop below.
    EXPECT_TRUE(samePixels(render(*square), render(*plain)));

    int previous = countPixels(render(*plain), white);
    for (int radius : {4, 10, 18}) {
        SCOPED_TRACE(radius);
        square->setRound(radius);
        EXPECT_EQ(square->r, radius);
        const wxImage image = render(*square);
        const int blank = countPixels(image, white);
        // The white area has to grow strictly from one radius to the next, starting from the plain
        // rectangle. The radii must therefore stay in ascending order.
        EXPECT_GT(blank, previous);
        previous = blank;
        // Even radius 18 leaves a straight piece of 40 - 2 * 18 = 4 pixels in the middle of each
        // side, so these two points remain on the outline.
        EXPECT_EQ(pixelAt(image, 10, 60), pen);
        EXPECT_EQ(pixelAt(image, 30, 40), pen);
    }
}

TEST(ShapeKinds, CircleIsCentredOnTheStartThroughTheTruncatedRadius) {
    struct Case {
        Point next;
        int radius;
    };
    const Case cases[] = {
        {{103, 104}, 5}, {{101, 101}, 1}, {{102, 102}, 2},  {{104, 104}, 5},
        {{100, 100}, 0}, {{97, 96}, 5},   {{100, 120}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("next (" + std::to_string(c.next.x) + "," + std::to_string(c.next.y) + ")");
        auto shape = std::make_unique<Circle>(Point(100, 100));
        // A new circle reports 0. The stretched radius is read only after the render below, and
        // the tests rely on that order.
        EXPECT_EQ(shape->currentRadius(), 0);
        shape->setPoint(c.next);
        shape->setParams(1, fill, pen);
        const wxImage image = render(*shape);
        EXPECT_EQ(shape->currentRadius(), c.radius);
        // For the tiny circles only the number is checked; their few pixels are too dependent on
        // the toolkit's rounding to pin down.
        if (c.radius < 5)
            continue;
        const int r = c.radius;
        // The rim touches the square (100 - r .. 100 + r) on the axes and stays in it.
        for (const wxPoint rim : {wxPoint(100 - r, 100), wxPoint(100 + r, 100),
                                  wxPoint(100, 100 - r), wxPoint(100, 100 + r)})
            EXPECT_EQ(pixelAt(image, rim.x, rim.y), pen) << rim.x << "," << rim.y;
        // A circle is symmetrical about its centre pixel, so it spans 2 * r + 1 pixels: radius 5
        // covers 95 to 105.
        EXPECT_EQ(inkBounds(image), wxRect(wxPoint(100 - r, 100 - r), wxPoint(100 + r, 100 + r)));
        EXPECT_EQ(pixelAt(image, 100, 100), fill);
        EXPECT_EQ(pixelAt(image, 100 - r, 100 - r), white);
        EXPECT_EQ(pixelAt(image, 100 + r, 100 + r), white);
    }
}

TEST(ShapeKinds, CircleNeverStretchedReachesTheOrigin) {
    auto shape = std::make_unique<Circle>(Point(30, 40));
    shape->setParams(1, fill, pen);
    // The picture is not needed, only the paint that comes with it. The end point is still (0, 0),
    // so the distance from (30, 40) is 50.
    render(*shape);
    EXPECT_EQ(shape->currentRadius(), 50);
}

// The first two rows are the same segment in both directions; the others are flat and upright,
// where one side of the box is a single pixel.
TEST(ShapeKinds, LineRunsBetweenItsTwoPoints) {
    struct Case {
        Point start;
        Point next;
    };
    const Case cases[] = {
        {{10, 10}, {60, 30}},
        {{60, 30}, {10, 10}},
        {{20, 50}, {100, 50}},
        {{70, 100}, {70, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from (" + std::to_string(c.start.x) + "," + std::to_string(c.start.y) +
                     ") to (" + std::to_string(c.next.x) + "," + std::to_string(c.next.y) + ")");
        std::unique_ptr<Object> shape = make<Line>(c.start, c.next);
        const wxImage image = render(*shape);
        const wxRect box(wxPoint(std::min(c.start.x, c.next.x), std::min(c.start.y, c.next.y)),
                         wxPoint(std::max(c.start.x, c.next.x), std::max(c.start.y, c.next.y)));
        const wxRect ink = inkBounds(image);
        // From one end to the other (the last pixel may be left out), nothing beyond.
        EXPECT_TRUE(box.Contains(ink));
        // One pixel may be missing in each direction. For the flat line the height bound becomes
        // 0, so there the Contains check and the pixel checks carry the test.
        EXPECT_GE(ink.width, box.width - 1);
        EXPECT_GE(ink.height, box.height - 1);
        // Only the start pixel is required, because the toolkit may leave out the last one.
        EXPECT_EQ(pixelAt(image, c.start.x, c.start.y), pen);
        // The exact midpoint may fall between two rows, so the pixels directly above and below are
        // accepted as well.
        const int midX = (c.start.x + c.next.x) / 2, midY = (c.start.y + c.next.y) / 2;
        EXPECT_TRUE(pixelAt(image, midX, midY) == pen || pixelAt(image, midX, midY + 1) == pen ||
                    pixelAt(image, midX, midY - 1) == pen);
        // No pixel may have any other colour: a line must not use the fill colour, and smoothing
        // would show up here as blended shades.
        EXPECT_EQ(countPixels(image, white) + countPixels(image, pen), side * side);
    }
}

// An end point that was never set is not treated as missing. It is (0, 0), and the shape is drawn
// all the way there, so the line from (40, 60) passes its midpoint (20, 30).
TEST(ShapeKinds, NeverStretchedLineAndRectangleReachTheOrigin) {
    auto line = std::make_unique<Line>(Point(40, 60));
    line->setParams(1, fill, pen);
    wxImage image = render(*line);
    EXPECT_EQ(pixelAt(image, 0, 0), pen);
    EXPECT_EQ(pixelAt(image, 20, 30), pen);
    EXPECT_EQ(inkBounds(image).GetBottomRight().y, 60);

    auto rect = std::make_unique<Rect>(Point(40, 60));
    rect->setParams(1, fill, pen);
    image = render(*rect);
    // The rectangle spans 40 by 60 from the origin, with its last row at 59, while the line above
    // does reach row 60 at its start.
    EXPECT_EQ(inkBounds(image), wxRect(0, 0, 40, 60));
}

// The start is not in the recorded list, yet the first segment begins there: four setPoint calls
// give four segments, not three.
TEST(ShapeKinds, PolylineDrawsFromItsStartThroughEveryRecordedPoint) {
    Poly shape(Point(10, 10));
    shape.setParams(1, fill, pen);
    for (const Point p : {Point(90, 10), Point(90, 90), Point(30, 90), Point(30, 50)})
        shape.setPoint(p);
    const wxImage image = render(shape);

    EXPECT_EQ(inkBounds(image), wxRect(wxPoint(10, 10), wxPoint(90, 90)));
    struct Segment {
        wxPoint from, to;
    };
    const Segment segments[] = {
        {{10, 10}, {90, 10}}, {{90, 10}, {90, 90}}, {{90, 90}, {30, 90}}, {{30, 90}, {30, 50}}};
    for (const Segment& s : segments)
        for (int t = 1; t < 10; ++t) {
            const int x = s.from.x + (s.to.x - s.from.x) * t / 10;
            const int y = s.from.y + (s.to.y - s.from.y) * t / 10;
            EXPECT_EQ(pixelAt(image, x, y), pen) << x << "," << y;
        }
    // Not closed: nothing between the last point and the start, nothing filled.
    EXPECT_EQ(pixelAt(image, 30, 40), white);
    EXPECT_EQ(pixelAt(image, 10, 50), white);
    // (20, 30) lies halfway between the last point (30, 50) and the start (10, 10), where a
    // closing segment would pass.
    EXPECT_EQ(pixelAt(image, 20, 30), white);
    EXPECT_EQ(pixelAt(image, 60, 60), white);
    EXPECT_EQ(countPixels(image, fill), 0);
}

// With an empty list the polyline falls back to a line from its start to (0, 0), as a never
// stretched line does.
TEST(ShapeKinds, PolylineWithNoPointRunsToTheOrigin) {
    Poly shape(Point(40, 20));
    shape.setParams(1, fill, pen);
    const wxImage image = render(shape);
    EXPECT_EQ(inkBounds(image), wxRect(wxPoint(0, 0), wxPoint(40, 20)));
    EXPECT_EQ(pixelAt(image, 0, 0), pen);
    EXPECT_EQ(pixelAt(image, 20, 10), pen);
    EXPECT_EQ(pixelAt(image, 40, 20), pen);
}

TEST(ShapeKinds, PolylineWithOnePointIsOneSegment) {
    Poly shape(Point(20, 60));
    shape.setParams(1, fill, pen);
    shape.setPoint(Point(100, 60));
    const wxImage image = render(shape);
    const wxRect ink = inkBounds(image);
    EXPECT_EQ(ink.y, 60);
    EXPECT_EQ(ink.height, 1);
    EXPECT_EQ(ink.x, 20);
    EXPECT_GE(ink.GetRight(), 99);
    EXPECT_LE(ink.GetRight(), 100);
    // Once a point is recorded, the segment to the origin is gone.
    EXPECT_EQ(pixelAt(image, 0, 0), white);
}

// Anchors belong to the start, the end point and their middle. The recorded point (120, 100) gets
// none, and recording it does not change where the three are drawn.
TEST(ShapeKinds, PolylineShowsObjectAnchorsNotItsPoints) {
    for (int recorded : {0, 1}) {
        SCOPED_TRACE(recorded);
        Poly shape(Point(101, 51));
        shape.setParams(1, fill, pen);
        if (recorded)
            shape.setPoint(Point(120, 100));
        const wxImage image = render(shape, 1);
        EXPECT_TRUE(squareOf(image, 101, 51, anchorGreen));
        EXPECT_TRUE(squareOf(image, 50, 25, anchorGreen));
        // End anchor at the origin: only its quarter inside the picture.
        for (int y = 0; y <= 2; ++y)
            for (int x = 0; x <= 2; ++x)
                EXPECT_EQ(pixelAt(image, x, y), anchorGreen) << x << "," << y;
        // Two whole squares of 25 pixels, plus the 3 by 3 part of the third that lies in the
        // picture. The exact total also rules out a fourth anchor.
        EXPECT_EQ(countPixels(image, anchorGreen), 25 + 25 + 9);
        EXPECT_NE(pixelAt(image, 120, 100), anchorGreen);
    }
}

// ---------------------------------------------------------------------------
// Anchors as drawn

TEST(ShapePaint, AnchorsShowOnlyWhenSelectIsOne) {
    // Start (20, 30), end (100, 90), middle (60, 60).
    for (const Kind& kind : allKinds)
        for (int select : {-1, 0, 1, 2}) {
            SCOPED_TRACE(std::string(kind.name) + " select " + std::to_string(select));
            std::unique_ptr<Object> shape = placed(kind, Point(20, 30), Point(100, 90));
            // Gives the polyline a real segment next to its anchors, and shows that recording a
            // point leaves the end anchor at (100, 90).
            if (kind.polyline)
                shape->setPoint(Point(100, 30));
            const wxImage image = render(*shape, select);
            if (select != 1) {
                EXPECT_EQ(countPixels(image, anchorGreen), 0);
                continue;
            }
            EXPECT_TRUE(squareOf(image, 20, 30, anchorGreen));
            EXPECT_TRUE(squareOf(image, 100, 90, anchorGreen));
            EXPECT_TRUE(squareOf(image, 60, 60, anchorGreen));
            // The exact total means that the squares do not overlap and that no other part of the
            // shape is drawn in the anchor colour.
            EXPECT_EQ(countPixels(image, anchorGreen), 3 * 25);
        }
}

// Drawing the anchors must not disturb the shape: outside the three squares the pictures with and
// without them have to match.
TEST(ShapePaint, AnchorsAreDrawnOverTheShape) {
    std::unique_ptr<Object> shape = make<Rect>(Point(20, 30), Point(100, 90));
    const wxImage plain = render(*shape, -1);
    const wxImage edit = render(*shape, 1);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool inAnchor = (std::abs(x - 20) <= 2 && std::abs(y - 30) <= 2) ||
                                  (std::abs(x - 100) <= 2 && std::abs(y - 90) <= 2) ||
                                  (std::abs(x - 60) <= 2 && std::abs(y - 60) <= 2);
            if (!inAnchor) {
                // Asserts instead of expecting, so a real difference stops at the first pixel
                // rather than reporting up to 16900 of them.
                ASSERT_EQ(pixelAt(edit, x, y), pixelAt(plain, x, y)) << x << "," << y;
            }
        }
}

TEST(ShapePaint, MiddleAnchorOutlineFollowsThePenStyle) {
    // A line leaves the anchor squares on white.
    std::unique_ptr<Object> shape = make<Line>(Point(20, 30), Point(100, 90));

    // Transparent: no outline, but the fill still makes a whole green square.
    shape->style = wxTRANSPARENT;
    wxImage image = render(*shape, 1);
    // The toolkit fills the whole rectangle when there is no outline pen, so the square keeps its
    // full 5 by 5 size.
    EXPECT_TRUE(squareOf(image, 60, 60, anchorGreen));
    EXPECT_EQ(countPixels(image, anchorGreen), 3 * 25);
    // The line itself uses the same style, so it disappears together with the outline.
    EXPECT_EQ(countPixels(image, pen), 0);

    // Dotted: the middle square's outline has gaps, the two others stay whole.
    shape->style = wxDOT;
    image = render(*shape, 1);
    EXPECT_TRUE(squareOf(image, 20, 30, anchorGreen));
    EXPECT_TRUE(squareOf(image, 100, 90, anchorGreen));
    // Of the three squares only the middle one is outlined in the shape's own style. The start and
    // end squares must not pick it up.
    EXPECT_FALSE(squareOf(image, 60, 60, anchorGreen));
    // ... but the inside of the middle square is filled.
    for (int y = 59; y <= 61; ++y)
        for (int x = 59; x <= 61; ++x)
            EXPECT_EQ(pixelAt(image, x, y), anchorGreen) << x << "," << y;
}

// Painting anchors needs other pens and brushes, so the shape's own must be selected again
// afterwards. Both select values are run to show that the outcome is the same with and without
// anchors.
TEST(ShapePaint, DeviceContextKeepsTheShapesPenAndBrushAfterPaint) {
    for (const Kind& kind : allKinds)
        for (int select : {-1, 1}) {
            SCOPED_TRACE(std::string(kind.name) + " select " + std::to_string(select));
            std::unique_ptr<Object> shape = placed(kind, Point(20, 20), Point(40, 40));
            shape->setWidth(5);
            wxPen penAfter;
            wxBrush brushAfter;
            const wxImage image = render(*shape, select, [&](wxMemoryDC& dc) {
                // Copied inside the callback because the context is gone once render returns.
                penAfter = dc.GetPen();
                brushAfter = dc.GetBrush();
                // Drawn with whatever the shape left selected.
                dc.DrawLine(10, 100, 120, 100);
                // Without an outline the rectangle shows nothing but the brush that the shape left
                // selected.
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.DrawRectangle(80, 10, 30, 30);
            });
            EXPECT_EQ(penAfter.GetColour(), pen);
            EXPECT_EQ(penAfter.GetWidth(), 5);
            EXPECT_EQ(brushAfter.GetColour(), fill);
            EXPECT_EQ(pixelAt(image, 60, 100), pen);
            // The line at y 100 is measured from y 90 down. The largest shape here, a circle of
            // radius 28 about (20, 20), ends far above that, so its outline cannot be mistaken for
            // the line.
            EXPECT_EQ(runDown(image, 60, 90, pen), 5);
            EXPECT_EQ(pixelAt(image, 95, 25), fill);
        }
}

// ---------------------------------------------------------------------------
// Pen and fill styles

TEST(ShapeStyles, EveryChoiceHasItsToolkitCode) {
    struct Case {
        StyleChoice choice;
        const char* name;
        int code;
    };
    const Case cases[] = {
        {StyleSolid, "Solid", 100},
        {StyleDot, "Dot", 106},
        {StyleShortDash, "Short dash", 101},
        {StyleDash, "Dash", 102},
        {StyleLongDash, "Long Dash", 104},
        {StyleDotDash, "Dot Dash", 104},
        {StyleStipple, "Stipple", 110},
        {StyleCrossHatch, "Cross hatch", 114},
        {StyleHorizontalHatch, "Horizontal hatch", 115},
        {StyleVerticalHatch, "Vertical hatch", 116},
        {StyleTransparent, "Transparent", 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh shape for each row, so the other style still has its initial 100 when setFill is
        // checked.
        Rect shape(Point(1, 1));
        EXPECT_EQ(shape.ReturnStyle(c.choice), c.code);
        shape.setFill(c.choice);
        EXPECT_EQ(shape.style, c.code);
        // setFill concerns the outline and setBgFill the inside. Checking both fields after each
        // call shows that neither setter touches the other's style.
        EXPECT_EQ(shape.bgstyle, 100);
        shape.setBgFill(c.choice);
        EXPECT_EQ(shape.bgstyle, c.code);
        EXPECT_EQ(shape.style, c.code);
    }
}

TEST(ShapeStyles, StippleDrawsLikeSolidWithoutComplaint) {
    for (const Kind& kind : allKinds)
        for (int select : {-1, 1}) {
            SCOPED_TRACE(std::string(kind.name) + " select " + std::to_string(select));
            std::unique_ptr<Object> solid = placed(kind, Point(30, 30), Point(90, 100));
            std::unique_ptr<Object> stipple = placed(kind, Point(30, 30), Point(90, 100));
            // Both shapes get the same recorded point, otherwise the comparison would fail for
            // reasons other than the style.
            if (kind.polyline) {
                solid->setPoint(Point(100, 40));
                stipple->setPoint(Point(100, 40));
            }
            solid->setWidth(3);
            stipple->setWidth(3);
            stipple->setFill(StyleStipple);
            stipple->setBgFill(StyleStipple);
            const wxImage expected = render(*solid, select);
            const wxImage got = render(*stipple, select);
            // Guards against an empty success: two blank pictures would also be equal.
            EXPECT_GT(countPixels(expected, pen), 0);
            EXPECT_TRUE(samePixels(got, expected));
        }
}

TEST(ShapeStyles, TransparentPenDrawsNoOutline) {
    for (const Kind& kind : allKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<Object> shape = placed(kind, Point(30, 30), Point(90, 100));
        if (kind.polyline)
            shape->setPoint(Point(100, 40));
        shape->setWidth(3);
        // Despite its name, setFill sets the style of the outline; the inside keeps its solid
        // style.
        shape->setFill(StyleTransparent);
        const wxImage image = render(*shape);
        EXPECT_EQ(countPixels(image, pen), 0);
        // The boxes are still filled.
        if (kind.filled) {
            // The middle of the box from (30, 30) to (90, 100). It also lies in the circle about
            // (30, 30), whose radius is 92 while this point is about 46 away.
            EXPECT_EQ(pixelAt(image, 60, 65), fill);
        }
    }
}

TEST(ShapeStyles, TransparentFillLeavesTheInsideWhite) {
    // Open shapes have no inside to check, so they are skipped.
    for (const Kind& kind : allKinds) {
        if (!kind.filled)
            continue;
        SCOPED_TRACE(kind.name);
        std::unique_ptr<Object> shape = placed(kind, Point(30, 30), Point(90, 100));
        std::unique_ptr<Object> solid = placed(kind, Point(30, 30), Point(90, 100));
        shape->setBgFill(StyleTransparent);
        const wxImage image = render(*shape);
        const wxImage filled = render(*solid);
        EXPECT_EQ(countPixels(image, fill), 0);
        // The solid twin proves that this pixel would be filled, so white in the other picture is
        // the effect of the style and not of a badly chosen spot.
        EXPECT_EQ(pixelAt(filled, 60, 65), fill);
        EXPECT_EQ(pixelAt(image, 60, 65), white);
        // The outline is the same as with a solid fill.
        EXPECT_EQ(countPixels(image, pen), countPixels(filled, pen));
        EXPECT_GT(countPixels(image, pen), 0);
    }
}

TEST(ShapeStyles, HatchedFillsDrawTheirLines) {
    struct Case {
        StyleChoice choice;
        // True when each row has one colour along its whole length, which horizontal lines give;
        // columnsUniform is the same for columns and vertical lines. A cross hatch breaks both.
        bool rowsUniform;
        bool columnsUniform;
    };
    const Case cases[] = {
        {StyleHorizontalHatch, true, false},
        {StyleVerticalHatch, false, true},
        {StyleCrossHatch, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        std::unique_ptr<Object> shape = make<Rect>(Point(10, 10), Point(110, 110));
        shape->setBgFill(c.choice);
        const wxImage image = render(*shape);
        // Inside the outline only white and hatch lines, which the toolkit
        // lays over the white as a tint of the fill colour.
        int hatched = 0, blank = 0;
        bool rowsUniform = true, columnsUniform = true;
        // Starts ten pixels inside the box, well clear of the outline, so no pen coloured pixel
        // enters the counts.
        for (int y = 20; y < 100; ++y)
            for (int x = 20; x < 100; ++x) {
                const wxColour colour = pixelAt(image, x, y);
                // Mixing blue (0, 0, 255) with white leaves blue at 255 and lowers red and green
                // equally. The test accepts any strength of tint, including the full colour.
                const bool tint =
                    colour.Blue() == 255 && colour.Red() == colour.Green() && colour.Red() < 255;
                ASSERT_TRUE(tint || colour == white) << x << "," << y;
                (tint ? hatched : blank)++;
                // Each pixel is compared with the first one sampled in its row, and below with the
                // first in its column. A single mismatch anywhere clears the flag for good.
                if (colour != pixelAt(image, 20, y))
                    rowsUniform = false;
                if (colour != pixelAt(image, x, 20))
                    columnsUniform = false;
            }
        EXPECT_GT(hatched, 0);
        // A hatch is thin lines with wider gaps, so white must dominate. A solid fill would fail
        // here.
        EXPECT_GT(blank, hatched);
        EXPECT_EQ(rowsUniform, c.rowsUniform);
        EXPECT_EQ(columnsUniform, c.columnsUniform);
    }
}

TEST(ShapeStyles, PenWidthSetsTheOutlineThickness) {
    // Odd widths only, because they can be centred exactly on a pixel: width 9 on the edge at 30
    // covers 26 to 34.
    for (int width : {1, 3, 5, 9}) {
        SCOPED_TRACE(width);
        std::unique_ptr<Object> shape = make<Rect>(Point(30, 30), Point(100, 100));
        shape->setWidth(width);
        EXPECT_EQ(shape->width, width);
        const wxImage image = render(*shape);
        // Top and left edges, measured across, centred on the box's edge.
        EXPECT_EQ(runDown(image, 65, 0, pen), width);
        EXPECT_EQ(runRight(image, 0, 65, pen), width);
        EXPECT_EQ(pixelAt(image, 65, 30), pen);
        EXPECT_EQ(pixelAt(image, 30, 65), pen);
        EXPECT_EQ(pixelAt(image, 65, 65), fill);
    }
}

// setFg colours the outline and setBg the inside. The counts at the end make sure nothing is still
// drawn in the colours given earlier.
TEST(ShapeStyles, SettersChangeWhatIsDrawn) {
    std::unique_ptr<Object> shape = make<Ellip>(Point(20, 20), Point(110, 110));
    shape->setFg(wxColour(10, 200, 30));
    shape->setBg(wxColour(250, 240, 0));
    const wxImage image = render(*shape);
    EXPECT_EQ(pixelAt(image, 20, 65), wxColour(10, 200, 30));
    EXPECT_EQ(pixelAt(image, 65, 65), wxColour(250, 240, 0));
    EXPECT_EQ(countPixels(image, pen), 0);
    EXPECT_EQ(countPixels(image, fill), 0);
}

// ---------------------------------------------------------------------------
// Polyline point list

TEST(PolyPoints, ListGrowsWhileOneSlotIsStillFree) {
    Poly shape(Point(0, 0));
    EXPECT_EQ(shape.count(), 0);
    EXPECT_EQ(shape.capacity(), 10);
    // Capacity after each append, from the first.
    for (int n = 1; n <= 45; ++n) {
        shape.setPoint(Point(n, -3 * n));
        const int expected = n < 10 ? 10 : n < 20 ? 20 : n < 40 ? 40 : 80;
        ASSERT_EQ(shape.count(), n);
        ASSERT_EQ(shape.capacity(), expected) << "after " << n << " points";
        // States the rule behind the table: at least one slot stays free after any append.
        ASSERT_LE(shape.count(), shape.capacity() - 1);
        // Rereads the whole list after each append, so a value lost or shifted when the list moves
        // to larger storage is caught at the step where it happens.
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(shape.at(i).x, i + 1) << "point " << i << " after " << n;
            ASSERT_EQ(shape.at(i).y, -3 * (i + 1)) << "point " << i << " after " << n;
        }
    }
}

TEST(PolyPoints, GrownPolylineStillDrawsEverySegment) {
    // A staircase of 25 points, so the list has grown twice.
    Poly shape(Point(5, 5));
    shape.setParams(1, fill, pen);
    std::vector<Point> points;
    // Odd steps go right and even steps go down: (9, 5), (9, 13), (17, 13), (17, 21) and so on to
    // (105, 101). All segments are flat or upright, so their midpoints lie exactly on the drawn
    // pixels.
    for (int i = 1; i <= 25; ++i)
        points.push_back(i % 2 ? Point(5 + 4 * i, 5 + 4 * (i - 1))
                               : Point(5 + 4 * (i - 1), 5 + 4 * i));
    for (const Point& p : points)
        shape.setPoint(p);
    ASSERT_EQ(shape.capacity(), 40);
    const wxImage image = render(shape);
    Point from(5, 5);
    for (const Point& to : points) {
        EXPECT_EQ(pixelAt(image, (from.x + to.x) / 2, (from.y + to.y) / 2), pen)
            << "segment to " << to.x << "," << to.y;
        from = to;
    }
}

// Painting a long stroke within an area leaves out the segments that cannot
// reach it; every pixel of the area still comes out as the whole paint gives it.
TEST(PolyPoints, PaintWithinAnAreaGivesItsPixelsAsTheWholePaint) {
    // A fixed seed makes the walk and the areas the same on each run with the same library, so a
    // failure can be repeated.
    std::srand(7);
    for (int width : {1, 2, 5, 9, 13, 20}) {
        Poly shape(Point(60, 60));
        shape.setParams(width, fill, pen);
        // A random walk of short steps: many segments end just beside an area.
        Point p(60, 60);
        for (int i = 0; i < 40; ++i) {
            // Steps go up to 20 pixels either way on each axis. The limits are 5 pixels beyond the
            // picture, so some segments also cross its edge.
            p = Point(std::clamp(p.x + std::rand() % 41 - 20, -5, side + 5),
                      std::clamp(p.y + std::rand() % 41 - 20, -5, side + 5));
            shape.setPoint(p);
        }
        // The reference includes the anchors, since paintWithin below is called with select 1 too.
        const wxImage whole = render(shape, 1);
        for (int k = 0; k < 40; ++k) {
            // Areas are 1 to 12 pixels wide and high and may stick out past the right or bottom
            // edge, which is why the comparison loops stop at side - 1.
            const wxRect area(std::rand() % side, std::rand() % side, 1 + std::rand() % 12,
                              1 + std::rand() % 12);
            // Painted as the canvas repaints an area: in a picture a little
            // wider than the area, of which only the area's pixels count.
            wxBitmap bitmap(side, side);
            {
                wxMemoryDC dc(bitmap);
                // The same drawing mode as in the reference picture; a smoothed edge would differ
                // from it in colour even where the segments are right.
                useCrispDrawing(dc);
                dc.SetBackground(wxBrush(white, wxBRUSHSTYLE_SOLID));
                dc.Clear();
                // The widening works on a copy, so area keeps its size for the comparison. Pixels
                // in the extra 3 pixel margin are not compared.
                shape.paintWithin(dc, 1, wxRect(area).Inflate(3));
                dc.SelectObject(wxNullBitmap);
            }
            const wxImage within = bitmap.ConvertToImage();
            // Wide pens matter most here: a segment whose centre line runs outside the area can
            // still colour pixels in it, so leaving it out by its end points alone would show up
            // as a mismatch.
            for (int y = area.y; y <= std::min(area.GetBottom(), side - 1); ++y)
                for (int x = area.x; x <= std::min(area.GetRight(), side - 1); ++x)
                    ASSERT_EQ(pixelAt(within, x, y), pixelAt(whole, x, y))
                        << "width " << width << " at " << x << "," << y;
        }
    }
}

TEST(PolyPoints, DestroyedPolylinesReleaseTheirLists) {
    // Through the base pointer, as the drawing does; checked by the leak checker.
    for (int round = 0; round < 50; ++round) {
        // Held as a base pointer, so deleting it must reach the polyline's own destructor through
        // a virtual one, or the list would not be released.
        std::unique_ptr<Object> shape(new Poly(Point(round, round)));
        // A hundred points make the list grow several times, so storage replaced along the way has
        // to be released as well, not just the last block.
        for (int i = 0; i < 100; ++i)
            shape->setPoint(Point(i, round));
        EXPECT_EQ(static_cast<Poly*>(shape.get())->count(), 100);
    }
}

// ---------------------------------------------------------------------------
// Where each kind paints

// Calls visit(x, y) for each pixel that is not white.
template <typename Visit> void forEachPaintedPixel(const wxImage& image, Visit visit) {
    // Reads the image's bytes directly, three per pixel, row after row without gaps. The pointer
    // advances in step with x, so the loops must not skip pixels or change their order.
    const unsigned char* rgb = image.GetData();
    const int w = image.GetWidth(), h = image.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, rgb += 3)
            if ((rgb[0] & rgb[1] & rgb[2]) != 255)
                visit(x, y);
}

TEST(ShapeBounds, HoldEveryPixelEachKindPaintsAtScaleOneAndTwo) {
    // Each kind alone on white, anchors shown, with every pen style, thin to
    // wide pens and small to large corner radii, spanning a large, a tiny, a
    // flat and an empty box, drawn at one and at two device pixels to the
    // pixel: no painted device pixel may fall outside the reported bounds.
    struct Span {
        Point from, to;
    };
    const Span spans[] = {{{330, 210}, {270, 290}},
                          {{300, 250}, {304, 253}},
                          {{200, 250}, {400, 250}},
                          {{300, 250}, {300, 250}}};
    // Leaves room around the largest shape: the circle of the flat span has radius 200 and reaches
    // from x 0 to 400 and from y 50 to 450.
    const wxSize canvas(600, 500);
    for (int scale : {1, 2}) {
        wxBitmap picture;
        // Makes a bitmap of 600 by 500 logical pixels with scale times as many device pixels each
        // way. The shapes keep the same coordinates at both scales.
        picture.CreateWithDIPSize(canvas, scale);
        for (const Span& span : spans)
            for (const Kind& kind : allKinds)
                for (int round : {0, 12, 100})
                    for (int width : {1, 30})
                        for (int style = StyleSolid; style <= StyleTransparent; ++style) {
                            // The radius only matters to the rounded rectangle, so other kinds run
                            // once with 0 instead of repeating the same picture.
                            if (round != 0 && std::string(kind.name) != "RRect")
                                continue;
                            std::unique_ptr<Object> shape = kind.create(span.from);
                            shape->setRound(round);
                            shape->setParams(width, wxColour(200, 10, 10), wxColour(10, 10, 200));
                            shape->setFill(style);
                            shape->setBgFill(StyleCrossHatch);
                            shape->setPoint(span.to);
                            if (kind.polyline)
                                shape->setPoint(Point(span.to.x + 40, span.from.y - 30));
                            {
                                wxMemoryDC dc(picture);
                                useCrispDrawing(dc);
                                dc.SetBackground(*wxWHITE_BRUSH);
                                // The picture is reused for all combinations, so it must be
                                // cleared or ink from the previous shape would be counted against
                                // this one.
                                dc.Clear();
                                shape->paint(dc, 1);
                            }
                            const wxRect bounds = shape->paintedBounds();
                            const wxImage image = picture.ConvertToImage();
                            // Makes sure the image holds device pixels. If it came back in logical
                            // size, the division by scale below would map pixels to the wrong
                            // place.
                            ASSERT_EQ(image.GetWidth(), canvas.x * scale);
                            int outside = 0, inside = 0;
                            forEachPaintedPixel(image, [&](int x, int y) {
                                // Dividing by scale turns a device pixel into the logical pixel it
                                // belongs to, the unit the bounds use: at scale 2, device columns
                                // 600 and 601 are both logical column 300.
                                ++(bounds.Contains(x / scale, y / scale) ? inside : outside);
                            });
                            // Without this a shape that paints nothing would pass, as it has no
                            // pixel outside its bounds either.
                            EXPECT_GT(inside, 0);
                            EXPECT_EQ(outside, 0)
                                << kind.name << " from " << span.from.x << "," << span.from.y
                                << " to " << span.to.x << "," << span.to.y << " round " << round
                                << " width " << width << " style " << style << " scale " << scale;
                        }
    }
}

TEST(ShapeBounds, FollowTheShapeWhenItMoves) {
    for (const Kind& kind : allKinds) {
        // A polyline's recorded points stay where they are.
        if (kind.polyline)
            continue;
        std::unique_ptr<Object> shape = placed(kind, Point(40, 50), Point(90, 120));
        const wxRect before = shape->paintedBounds();
        // Needed for its effect: it sets the middle flag that makes the drag below move the whole
        // shape.
        ASSERT_TRUE(shape->isPoint(shape->middleAnchor()));
        // Taken before the drag, because the drag moves the anchor. Aiming at the old middle plus
        // (200, 100) makes the shift exactly that.
        const Point middle = shape->middleAnchor();
        shape->setUpdatePoint(Point(middle.x + 200, middle.y + 100));
        wxRect moved = before;
        moved.Offset(200, 100);
        // Nothing is painted in this test, so the bounds must follow from the current points alone
        // and not from an earlier paint. The size must also stay the same, with no clipping to a
        // picture.
        EXPECT_EQ(shape->paintedBounds(), moved) << kind.name;
    }
}

} // namespace
