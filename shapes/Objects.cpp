#include "shapes/Objects.h"

#include "shapes/DirectPainting.h"
#include "shapes/Svg.h"
#include "shapes/ToolkitRules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <wx/graphics.h>

namespace {

const wxColour anchorColour(0, 128, 0);

// The toolkit asserts on a stipple pen or brush without a stipple bitmap and
// then draws it solid; draw it solid straight away.
wxPenStyle drawablePenStyle(int code) {
    return code == wxPENSTYLE_STIPPLE ? wxPENSTYLE_SOLID : static_cast<wxPenStyle>(code);
}

wxBrushStyle drawableBrushStyle(int code) {
    return code == wxBRUSHSTYLE_STIPPLE ? wxBRUSHSTYLE_SOLID : static_cast<wxBrushStyle>(code);
}

bool near(int anchor, int pointer) {
    return anchor - 3 < pointer && pointer < anchor + 3;
}

bool hits(Point anchor, Point pointer) {
    return near(anchor.x, pointer.x) && near(anchor.y, pointer.y);
}

wxRect anchorSquare(Point at) {
    return wxRect(at.x - 2, at.y - 2, 5, 5);
}

// Far beyond any canvas, yet safe from overflow in rectangle arithmetic.
const wxRect wholePlane(INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, INT_MAX / 2);

// The smallest box holding some points, wide enough for coordinates far
// outside the drawing area.
struct Extent {
    long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
    void add(long long x, long long y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void add(Point p) { add(p.x, p.y); }
};

int clampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN / 4, INT_MAX / 4));
}

// The points a shape paints through, widened by half its pen with the pen's
// round caps, the 5 x 5 anchors and rounding; `extra` more for corners that
// swing out.
wxRect outlineBounds(const Extent& e, int width, long long extra = 0) {
    const long long margin = std::max(width, 1) + 6 + extra;
    return wxRect(wxPoint(clampToInt(e.left - margin), clampToInt(e.top - margin)),
                  wxPoint(clampToInt(e.right + margin), clampToInt(e.bottom + margin)));
}

// The anchors sit on the two points and between them.
Extent anchorExtent(const Object& shape) {
    Extent e;
    e.add(shape.startPoint);
    e.add(shape.nextPoint);
    return e;
}

} // namespace

void useCrispDrawing(wxDC& dc) {
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
}

Object::Object(Point _startPoint)
    : width(1), r(0), selBegin(false), selNext(false), middle(false), style(wxPENSTYLE_SOLID),
      bgstyle(wxBRUSHSTYLE_SOLID), startPoint(_startPoint), nextPoint() {}

Object::~Object() = default;

void Object::paint(wxMemoryDC&, int) {}

void Object::setPoint(Point point) {
    nextPoint = point;
}

StraightShape Object::straightAs(StraightShape::Kind kind) const {
    StraightShape s;
    s.kind = kind;
    s.paint = PlainPaint{PlainColour::of(fgcol), width, drawablePenStyle(style),
                         PlainColour::of(bgcol), drawableBrushStyle(bgstyle)};
    s.start = startPoint;
    s.next = nextPoint;
    s.bounds = paintedBounds();
    return s;
}

StraightShape Object::straight() const {
    return straightAs(StraightShape::Kind::Nothing);
}

// The shape's pen and brush are left selected in the device context, as
// callers draw on with them; a whole rendering does not.
bool Object::paintedStraight(wxMemoryDC& dc, int select, const wxRect* area) {
    const std::optional<StraightCanvas> canvas = StraightCanvas::of(dc);
    if (!canvas || !paintStraight(*canvas, straight(), select, area))
        return false;
    if (!WholeRendering::covers(dc))
        setPaint(dc);
    return true;
}

void Object::setPaint(wxMemoryDC& dc) {
    dc.SetBrush(wxBrush(bgcol, drawableBrushStyle(bgstyle)));
    dc.SetPen(wxPen(fgcol, width, drawablePenStyle(style)));
}

Point Object::middleAnchor() const {
    return Point(startPoint.x / 2 + nextPoint.x / 2, startPoint.y / 2 + nextPoint.y / 2);
}

bool Object::showAnchors(wxMemoryDC& dc, int select) {
    if (select != 1)
        return false;
    // The middle square's outline follows the shape's own pen style.
    const wxPenStyle middleStyle = drawablePenStyle(style);
    auto ends =
        DirectPainting::of(dc, anchorColour, 1, wxPENSTYLE_SOLID, anchorColour, wxBRUSHSTYLE_SOLID);
    auto middleSquare =
        DirectPainting::of(dc, anchorColour, 1, middleStyle, anchorColour, wxBRUSHSTYLE_SOLID);
    if (ends && middleSquare) {
        ends->rectangle(anchorSquare(startPoint));
        ends->rectangle(anchorSquare(nextPoint));
        middleSquare->rectangle(anchorSquare(middleAnchor()));
        return false;
    }
    dc.SetBrush(wxBrush(anchorColour, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(anchorColour, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(anchorSquare(startPoint));
    dc.DrawRectangle(anchorSquare(nextPoint));
    dc.SetPen(wxPen(anchorColour, 1, middleStyle));
    dc.DrawRectangle(anchorSquare(middleAnchor()));
    return true;
}

// The shape's pen and brush are left selected in the device context, as
// callers draw on with them; a whole rendering does not.
void Object::finishPaint(wxMemoryDC& dc, int select, bool ownPaintSelected) {
    if (showAnchors(dc, select))
        ownPaintSelected = false;
    if (!ownPaintSelected && !WholeRendering::covers(dc))
        setPaint(dc);
}

const wxDC* WholeRendering::current = nullptr;

WholeRendering::WholeRendering(wxDC& dc) : previous(current) {
    current = &dc;
}

WholeRendering::~WholeRendering() {
    current = previous;
}

bool WholeRendering::covers(const wxDC& dc) {
    return current == &dc;
}

void paintOnWhite(wxMemoryDC& dc, Object* const* shapes, int count, int select) {
    useCrispDrawing(dc);
    dc.SetBackground(wxBrush(wxColour(255, 255, 255), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    for (int i = 0; i < count; ++i)
        shapes[i]->paint(dc, select);
}

bool Object::isPoint(Point point) {
    middle = hits(middleAnchor(), point);
    selBegin = hits(startPoint, point);
    selNext = hits(nextPoint, point);
    return middle || selBegin || selNext;
}

void Object::setUpdatePoint(Point point) {
    if (selBegin) {
        startPoint = point;
    } else if (middle) {
        const Point m = middleAnchor();
        const int dx = m.x - point.x;
        const int dy = m.y - point.y;
        startPoint.x -= dx;
        nextPoint.x -= dx;
        startPoint.y -= dy;
        nextPoint.y -= dy;
    } else if (selNext) {
        nextPoint = point;
    }
}

void Object::setParams(int _width, wxColour _bgcol, wxColour _fgcol) {
    width = _width;
    bgcol = _bgcol;
    fgcol = _fgcol;
}

void Object::setFill(int choice) {
    style = ReturnStyle(choice);
}

void Object::setBgFill(int choice) {
    bgstyle = ReturnStyle(choice);
}

void Object::setBg(wxColour colour) {
    bgcol = colour;
}

void Object::setFg(wxColour colour) {
    fgcol = colour;
}

void Object::setWidth(int _width) {
    width = _width;
}

void Object::setRound(int _r) {
    r = _r;
}

int Object::ReturnStyle(int choice) {
    switch (choice) {
    case StyleDot:
    case StyleTransparent:
        return wxTRANSPARENT;
    case StyleShortDash:
        return wxDOT;
    case StyleDash:
        return wxLONG_DASH;
    case StyleLongDash:
    case StyleDotDash:
        return wxDOT_DASH;
    case StyleStipple:
        return wxSTIPPLE;
    case StyleCrossHatch:
        return wxCROSS_HATCH;
    case StyleHorizontalHatch:
        return wxHORIZONTAL_HATCH;
    case StyleVerticalHatch:
        return wxVERTICAL_HATCH;
    case StyleSolid:
    default:
        return wxSOLID;
    }
}

wxRect Object::paintedBounds() const {
    return wholePlane;
}

void Object::paintWithin(wxMemoryDC& dc, int select, const wxRect&) {
    paint(dc, select);
}

void Object::anchorBoxes(wxRect boxes[3]) const {
    // A 5 x 5 square around each point, with a pixel to spare all round.
    const Point at[3] = {startPoint, nextPoint, middleAnchor()};
    for (int i = 0; i < 3; ++i)
        boxes[i] = wxRect(at[i].x - 4, at[i].y - 4, 9, 9);
}

void Object::writeSvg(SvgDrawing&) const {}

wxRect Object::box() const {
    return wxRect(std::min(startPoint.x, nextPoint.x), std::min(startPoint.y, nextPoint.y),
                  std::abs(startPoint.x - nextPoint.x), std::abs(startPoint.y - nextPoint.y));
}

void Line::paint(wxMemoryDC& dc, int select) {
    paintEitherWay(dc, select,
                   [&] { dc.DrawLine(startPoint.x, startPoint.y, nextPoint.x, nextPoint.y); });
}

StraightShape Line::straight() const {
    return straightAs(StraightShape::Kind::Line);
}

wxRect Line::paintedBounds() const {
    return outlineBounds(anchorExtent(*this), width);
}

void Line::writeSvg(SvgDrawing& svg) const {
    const double o = SvgDrawing::outlineShift(*this);
    svg.add("line",
            {{"x1", startPoint.x + o},
             {"y1", startPoint.y + o},
             {"x2", nextPoint.x + o},
             {"y2", nextPoint.y + o}},
            *this, false, o);
}

void Rect::paint(wxMemoryDC& dc, int select) {
    paintEitherWay(dc, select, [&] { dc.DrawRectangle(box()); });
}

StraightShape Rect::straight() const {
    return straightAs(StraightShape::Kind::Rectangle);
}

wxRect Rect::paintedBounds() const {
    return outlineBounds(anchorExtent(*this), width);
}

namespace {

// The canvas draws an outlined box one pixel narrower and lower than the
// points span, so that the outline ends on the last pixel of the box; its
// brush is not moved with the outline.
wxRect outlinedBox(const wxRect& box, const Object& shape) {
    if (!SvgDrawing::drawsOutline(shape))
        return box;
    return wxRect(box.x, box.y, std::max(box.width - 1, 0), std::max(box.height - 1, 0));
}

} // namespace

void Rect::writeSvg(SvgDrawing& svg) const {
    const double o = SvgDrawing::outlineShift(*this);
    const wxRect b = outlinedBox(box(), *this);
    svg.add("rect", {{"x", b.x + o}, {"y", b.y + o}, {"width", b.width}, {"height", b.height}},
            *this, true, 0);
}

void RRect::paint(wxMemoryDC& dc, int select) {
    paintEitherWay(dc, select, [&] { dc.DrawRoundedRectangle(box(), static_cast<double>(r)); });
}

StraightShape RRect::straight() const {
    StraightShape s = straightAs(StraightShape::Kind::RoundedRectangle);
    s.radius = r;
    return s;
}

// Corners rounder than the box is wide swing out of the box, up to about the
// radius (a negative radius is a fraction of the shorter side).
wxRect RRect::paintedBounds() const {
    const double radius = cornerRadius(r, box());
    const long long swing = 2 * static_cast<long long>(std::ceil(std::min(radius, 1e9)));
    return outlineBounds(anchorExtent(*this), width, swing);
}

void RRect::writeSvg(SvgDrawing& svg) const {
    const double o = SvgDrawing::outlineShift(*this);
    const wxRect whole = box();
    const double radius = cornerRadius(r, whole);
    const wxRect b = outlinedBox(whole, *this);
    svg.add("rect",
            {{"x", b.x + o},
             {"y", b.y + o},
             {"width", b.width},
             {"height", b.height},
             {"rx", radius},
             {"ry", radius}},
            *this, true, o);
}

void Ellip::paint(wxMemoryDC& dc, int select) {
    paintEitherWay(dc, select, [&] { dc.DrawEllipse(box()); });
}

StraightShape Ellip::straight() const {
    return straightAs(StraightShape::Kind::Ellipse);
}

wxRect Ellip::paintedBounds() const {
    return outlineBounds(anchorExtent(*this), width);
}

void Ellip::writeSvg(SvgDrawing& svg) const {
    const double o = SvgDrawing::outlineShift(*this);
    const wxRect b = box();
    svg.add("ellipse",
            {{"cx", b.x + b.width / 2.0 + o},
             {"cy", b.y + b.height / 2.0 + o},
             {"rx", b.width / 2.0},
             {"ry", b.height / 2.0}},
            *this, true, o);
}

int Circle::radiusFromPoints() const {
    const long long dx = std::llabs(static_cast<long long>(startPoint.x) - nextPoint.x);
    const long long dy = std::llabs(static_cast<long long>(startPoint.y) - nextPoint.y);
    return static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

void Circle::paint(wxMemoryDC& dc, int select) {
    radius = radiusFromPoints();
    paintEitherWay(dc, select, [&] { dc.DrawCircle(startPoint.x, startPoint.y, radius); });
}

// Read from the points, not kept: painting on other threads changes nothing.
StraightShape Circle::straight() const {
    StraightShape s = straightAs(StraightShape::Kind::Circle);
    s.radius = radiusFromPoints();
    return s;
}

wxRect Circle::paintedBounds() const {
    Extent e = anchorExtent(*this);
    const long long reach = radiusFromPoints() + 1LL;
    e.add(startPoint.x - reach, startPoint.y - reach);
    e.add(startPoint.x + reach, startPoint.y + reach);
    return outlineBounds(e, width);
}

void Circle::writeSvg(SvgDrawing& svg) const {
    const double o = SvgDrawing::outlineShift(*this);
    svg.add("circle",
            {{"cx", startPoint.x + o}, {"cy", startPoint.y + o}, {"r", radiusFromPoints()}}, *this,
            true, o);
}

Poly::Poly(Point p) : Object(p), pointsCount(0), listSize(10), listPoints(new Point[10]) {}

void Poly::setPoint(Point point) {
    // Grow while one slot is still free, so a free slot always remains.
    if (listSize == pointsCount + 1) {
        listSize *= 2;
        std::unique_ptr<Point[]> grown(new Point[listSize]);
        std::copy(listPoints.get(), listPoints.get() + pointsCount, grown.get());
        listPoints = std::move(grown);
    }
    listPoints[pointsCount] = point;
    ++pointsCount;
}

void Poly::paint(wxMemoryDC& dc, int select) {
    if (paintedStraight(dc, select))
        return;
    paintSegments(dc, [](int) { return true; });
    finishPaint(dc, select, true);
}

StraightShape Poly::straight() const {
    StraightShape s = straightAs(StraightShape::Kind::Polyline);
    s.points = listPoints.get();
    s.segments = segments();
    return s;
}

// Each segment is a line of its own, as the toolkit's DrawLine draws it.
template <typename Wanted> void Poly::paintSegments(wxMemoryDC& dc, Wanted wanted) {
    setPaint(dc);
    for (int i = 0; i < segments(); ++i) {
        if (!wanted(i))
            continue;
        const Point from = i == 0 ? startPoint : listPoints[i - 1];
        dc.DrawLine(from.x, from.y, listPoints[i].x, listPoints[i].y);
    }
}

wxRect Poly::segmentBounds(int i) const {
    Extent e;
    e.add(i == 0 ? startPoint : listPoints[i - 1]);
    e.add(listPoints[i]);
    return outlineBounds(e, width);
}

// Each segment is a line of its own, so leaving out those that cannot reach
// the area changes no pixel in it; the anchors are cheap and always drawn.
// Each segment is a line of its own, so leaving out those that cannot reach
// the area changes no pixel in it; the anchors are cheap and always drawn.
void Poly::paintWithin(wxMemoryDC& dc, int select, const wxRect& area) {
    if (paintedStraight(dc, select, &area))
        return;
    // As segmentBounds(i).Intersects(area), with the area widened once
    // instead of each segment: a long stroke has many segments to ask.
    const long long margin = std::max(width, 1) + 6;
    const long long left = area.x - margin, right = area.GetRight() + margin;
    const long long top = area.y - margin, bottom = area.GetBottom() + margin;
    paintSegments(dc, [&](int i) {
        const Point a = i == 0 ? startPoint : listPoints[i - 1], b = listPoints[i];
        return std::max(a.x, b.x) >= left && std::min(a.x, b.x) <= right &&
               std::max(a.y, b.y) >= top && std::min(a.y, b.y) <= bottom;
    });
    finishPaint(dc, select, true);
}

wxRect Poly::paintedBounds() const {
    Extent e = anchorExtent(*this);
    // An empty polyline still paints its first segment, to its first slot.
    for (int i = 0; i < std::max(pointsCount, 1); ++i)
        e.add(listPoints[i]);
    return outlineBounds(e, width);
}

void Poly::writeSvg(SvgDrawing& svg) const {
    // As paint: from the start through every stored point; an empty
    // polyline still goes to its first slot.
    std::vector<Point> points{startPoint};
    for (int i = 0; i < std::max(pointsCount, 1); ++i)
        points.push_back(listPoints[i]);
    svg.addPolyline(points, SvgDrawing::outlineShift(*this), *this);
}
