// Shapes paint straight onto cairo for speed: every pixel must be the one the
// toolkit's own device-context drawing gives. Random drawings with every kind,
// pen width, pen style, fill style and radius, consecutive shapes sharing or
// not sharing their pen and brush, anchors shown and hidden, at display
// scales 1 and 2, moved and clipped as area repaints are, are painted both
// ways and compared pixel by pixel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/region.h>
#include <wx/version.h>

#include "shapes/Objects.h"

namespace {

const wxSize canvas(240, 200);

using Shapes = std::vector<std::unique_ptr<Object>>;

// A drawing of `count` shapes from `seed`; runs of shapes share their pen and
// brush, and some shapes reach beyond the canvas.
Shapes randomDrawing(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Shapes shapes;
    int width = 1, penChoice = StyleSolid, fillChoice = StyleSolid, radius = 0;
    wxColour pen(0, 0, 0), fill(255, 255, 255);
    for (int i = 0; i < count; ++i) {
        if (pick(0, 2) != 0) { // else the last shape's pen and brush again
            width = pick(1, 7);
            penChoice = pick(StyleSolid, StyleTransparent);
            fillChoice = pick(StyleSolid, StyleTransparent);
            pen = wxColour(pick(0, 255), pick(0, 255), pick(0, 255));
            fill = wxColour(pick(0, 255), pick(0, 255), pick(0, 255));
            radius = pick(-2, 40);
        }
        const Point from(pick(-30, canvas.x + 30), pick(-30, canvas.y + 30));
        const Point to(from.x + pick(-90, 90), from.y + pick(-90, 90));
        std::unique_ptr<Object> shape;
        switch (pick(0, 5)) {
        case 0:
            shape = std::make_unique<Line>(from);
            break;
        case 1:
            shape = std::make_unique<Rect>(from);
            break;
        case 2:
            shape = std::make_unique<RRect>(from);
            break;
        case 3:
            shape = std::make_unique<Ellip>(from);
            break;
        case 4:
            shape = std::make_unique<Circle>(from);
            break;
        default:
            shape = std::make_unique<Poly>(from);
            for (int k = pick(0, 5); k > 0; --k)
                shape->setPoint(Point(from.x + pick(-60, 60), from.y + pick(-60, 60)));
            break;
        }
        // Now and then a flat box, or a point.
        if (dynamic_cast<Poly*>(shape.get()) == nullptr)
            shape->setPoint(pick(0, 9) == 0 ? Point(to.x, from.y) : pick(0, 19) == 0 ? from : to);
        shape->setParams(width, fill, pen);
        shape->setFill(penChoice);
        shape->setBgFill(fillChoice);
        shape->setRound(radius);
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

// The toolkit's drawing of a shape, with its pen and brush selected in the
// device context, as the shapes have always been drawn.
wxPenStyle penStyleOf(const Object& s) {
    return s.style == wxPENSTYLE_STIPPLE ? wxPENSTYLE_SOLID : static_cast<wxPenStyle>(s.style);
}

void toolkitPaint(wxMemoryDC& dc, Object& s, int select) {
    dc.SetBrush(wxBrush(s.bgcol, s.bgstyle == wxBRUSHSTYLE_STIPPLE
                                     ? wxBRUSHSTYLE_SOLID
                                     : static_cast<wxBrushStyle>(s.bgstyle)));
    dc.SetPen(wxPen(s.fgcol, s.width, penStyleOf(s)));
    const wxRect box(
        std::min(s.startPoint.x, s.nextPoint.x), std::min(s.startPoint.y, s.nextPoint.y),
        std::abs(s.startPoint.x - s.nextPoint.x), std::abs(s.startPoint.y - s.nextPoint.y));
    if (auto* poly = dynamic_cast<Poly*>(&s)) {
        for (int i = 0; i < poly->segments(); ++i) {
            const Point from = i == 0 ? s.startPoint : poly->at(i - 1);
            dc.DrawLine(from.x, from.y, poly->at(i).x, poly->at(i).y);
        }
    } else if (dynamic_cast<Line*>(&s)) {
        dc.DrawLine(s.startPoint.x, s.startPoint.y, s.nextPoint.x, s.nextPoint.y);
    } else if (dynamic_cast<RRect*>(&s)) {
        dc.DrawRoundedRectangle(box, static_cast<double>(s.r));
    } else if (dynamic_cast<Rect*>(&s)) {
        dc.DrawRectangle(box);
    } else if (dynamic_cast<Ellip*>(&s)) {
        dc.DrawEllipse(box);
    } else if (dynamic_cast<Circle*>(&s)) {
        const long long dx = s.startPoint.x - s.nextPoint.x, dy = s.startPoint.y - s.nextPoint.y;
        dc.DrawCircle(s.startPoint.x, s.startPoint.y,
                      static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
    }
    if (select != 1)
        return;
    const wxColour green(0, 128, 0);
    dc.SetBrush(wxBrush(green, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(green, 1, wxPENSTYLE_SOLID));
    const Point middle = s.middleAnchor();
    dc.DrawRectangle(s.startPoint.x - 2, s.startPoint.y - 2, 5, 5);
    dc.DrawRectangle(s.nextPoint.x - 2, s.nextPoint.y - 2, 5, 5);
    dc.SetPen(wxPen(green, 1, penStyleOf(s)));
    dc.DrawRectangle(middle.x - 2, middle.y - 2, 5, 5);
}

// Where a picture is painted: the whole canvas, or a part of it moved to a
// scratch picture's corner and clipped, as an area repaint paints it.
struct Frame {
    double scale;
    wxRect part; // empty: the whole canvas
};

wxImage picture(const Frame& frame, const std::function<void(wxMemoryDC&)>& paint) {
    const wxSize size = frame.part.IsEmpty() ? canvas : frame.part.GetSize();
    wxBitmap bitmap;
    bitmap.CreateWithDIPSize(size, frame.scale, wxBITMAP_SCREEN_DEPTH);
    {
        wxMemoryDC dc(bitmap);
        useCrispDrawing(dc);
        dc.SetBackground(wxBrush(wxColour(255, 255, 255), wxBRUSHSTYLE_SOLID));
        dc.Clear();
        if (!frame.part.IsEmpty()) {
            dc.SetLogicalOrigin(frame.part.x, frame.part.y);
            dc.SetDeviceClippingRegion(wxRegion(wxRect(3, 2, size.x - 9, size.y - 5)));
        }
        paint(dc);
        dc.SelectObject(wxNullBitmap);
    }
    return bitmap.ConvertToImage();
}

// The first pixel that differs, or "".
std::string firstDifference(const wxImage& a, const wxImage& b) {
    if (a.GetSize() != b.GetSize())
        return "sizes differ";
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                return "device pixel " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

int paintedPixels(const wxImage& image) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 ||
                 image.GetBlue(x, y) != 255;
    return n;
}

void expectSamePixels(const Frame& frame, unsigned seed, int count, int select, bool whole) {
    Shapes shapes = randomDrawing(seed, count);
    const wxImage expected = picture(frame, [&](wxMemoryDC& dc) {
        for (auto& s : shapes)
            toolkitPaint(dc, *s, select);
    });
    const wxImage painted = picture(frame, [&](wxMemoryDC& dc) {
        std::unique_ptr<WholeRendering> rendering;
        if (whole)
            rendering = std::make_unique<WholeRendering>(dc);
        for (auto& s : shapes)
            s->paint(dc, select);
    });
    ASSERT_GT(paintedPixels(expected), expected.GetWidth() * expected.GetHeight() / 4);
    EXPECT_EQ(firstDifference(painted, expected), "")
        << "seed " << seed << " scale " << frame.scale << " select " << select;
}

// One shape at a time, so that a difference names the shape that makes it.
void expectEachShapeSame(const Frame& frame, unsigned seed, int count, int select) {
    Shapes shapes = randomDrawing(seed, count);
    for (size_t i = 0; i < shapes.size(); ++i) {
        Object& s = *shapes[i];
        const wxImage expected =
            picture(frame, [&](wxMemoryDC& dc) { toolkitPaint(dc, s, select); });
        const wxImage painted = picture(frame, [&](wxMemoryDC& dc) { s.paint(dc, select); });
        EXPECT_EQ(firstDifference(painted, expected), "")
            << "shape " << i << " width " << s.width << " pen " << s.style << " fill " << s.bgstyle
            << " radius " << s.r << " from " << s.startPoint.x << "," << s.startPoint.y << " to "
            << s.nextPoint.x << "," << s.nextPoint.y;
    }
}

// Built against another toolkit release, shapes never paint straight onto
// cairo: there is nothing to compare, and the tests that compare say why.
std::string whyNothingToCompare() {
    return std::string("built against wxWidgets ") + wxVERSION_NUM_DOT_STRING +
           ": shapes paint through the toolkit";
}

// Straight painting copies the rules of wxWidgets 3.2.2 and is used on that
// release only; on any other the toolkit paints.
TEST(DirectPainting, PaintsStraightOnlyOnTheReleaseWhoseRulesItCopies) {
    EXPECT_EQ(DirectPainting::available, wxVERSION_NUMBER == 3202);
    bool offered = !DirectPainting::available;
    picture(Frame{1.0, wxRect()}, [&](wxMemoryDC& dc) {
        offered =
            DirectPainting::of(dc, *wxBLACK, 1, wxPENSTYLE_SOLID, *wxWHITE, wxBRUSHSTYLE_SOLID)
                .has_value();
    });
    EXPECT_EQ(offered, DirectPainting::available);
}

class DirectPaintingScale : public testing::TestWithParam<double> {
protected:
    void SetUp() override {
        if (!DirectPainting::available)
            GTEST_SKIP() << whyNothingToCompare();
    }
};

TEST_P(DirectPaintingScale, EachShapeAloneMatchesTheToolkitsDrawing) {
    for (int select : {-1, 1})
        expectEachShapeSame(Frame{GetParam(), wxRect()}, 7, 150, select);
}

TEST_P(DirectPaintingScale, WholeDrawingsMatchTheToolkitsDrawing) {
    for (unsigned seed : {1u, 2u, 3u})
        for (int select : {-1, 1})
            for (bool whole : {false, true})
                expectSamePixels(Frame{GetParam(), wxRect()}, seed, 250, select, whole);
}

TEST_P(DirectPaintingScale, MovedAndClippedPartsMatchTheToolkitsDrawing) {
    for (unsigned seed : {4u, 5u})
        for (int select : {-1, 1})
            expectSamePixels(Frame{GetParam(), wxRect(57, 41, 120, 90)}, seed, 250, select, false);
}

// A rectangle outlined in its own fill's colour (as the anchors are) is
// painted as one fill where that gives the same pixels: every pen width and
// pen style, every size, whole and moved and clipped.
TEST_P(DirectPaintingScale, BoxesOutlinedInTheirFillsColourMatchTheToolkitsDrawing) {
    const wxColour colour(30, 140, 60);
    const int penStyles[] = {StyleSolid, StyleDotDash};
    for (const wxRect& part : {wxRect(), wxRect(57, 41, 120, 90)})
        for (int width = 1; width <= 6; ++width)
            for (int style : penStyles)
                for (int side = 0; side <= 5; ++side) {
                    Rect box(Point(60 + 3 * width, 50 + 5 * side));
                    box.setPoint(Point(60 + 3 * width + side, 50 + 6 * side + width % 3));
                    box.setParams(width, colour, colour);
                    box.setFill(style);
                    const Frame frame{GetParam(), part};
                    for (int select : {-1, 1}) {
                        const wxImage expected =
                            picture(frame, [&](wxMemoryDC& dc) { toolkitPaint(dc, box, select); });
                        const wxImage painted =
                            picture(frame, [&](wxMemoryDC& dc) { box.paint(dc, select); });
                        EXPECT_EQ(firstDifference(painted, expected), "")
                            << "width " << width << " pen " << style << " side " << side
                            << " select " << select << " part " << part.width;
                    }
                }
}

INSTANTIATE_TEST_SUITE_P(Scales, DirectPaintingScale, testing::Values(1.0, 2.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return "scale" + std::to_string(static_cast<int>(info.param));
                         });

// After a shape's paint the device context holds the shape's pen and brush,
// but not within a whole rendering, which leaves them as they were.
TEST(WholeRendering, LeavesTheDeviceContextsPenAndBrushAlone) {
    if (!DirectPainting::available)
        GTEST_SKIP() << whyNothingToCompare();
    Rect shape(Point(10, 10));
    shape.setPoint(Point(50, 40));
    shape.setParams(3, wxColour(0, 0, 255), wxColour(255, 0, 0));
    const wxPen before(wxColour(1, 2, 3), 7, wxPENSTYLE_SOLID);
    wxPen during, after;
    picture(Frame{1.0, wxRect()}, [&](wxMemoryDC& dc) {
        dc.SetPen(before);
        {
            const WholeRendering rendering(dc);
            shape.paint(dc, -1);
            during = dc.GetPen();
        }
        shape.paint(dc, -1);
        after = dc.GetPen();
    });
    EXPECT_EQ(during.GetColour(), before.GetColour());
    EXPECT_EQ(during.GetWidth(), 7);
    EXPECT_EQ(after.GetColour(), wxColour(255, 0, 0));
    EXPECT_EQ(after.GetWidth(), 3);
}

} // namespace
