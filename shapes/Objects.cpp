#include "Objects.h"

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

bool near(int anchor, int pointer) { return anchor - 3 < pointer && pointer < anchor + 3; }

bool hits(Point anchor, Point pointer) {
    return near(anchor.x, pointer.x) && near(anchor.y, pointer.y);
}

void drawAnchor(wxMemoryDC& dc, Point at) { dc.DrawRectangle(at.x - 2, at.y - 2, 5, 5); }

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

void Object::setPoint(Point point) { nextPoint = point; }

void Object::setPaint(wxMemoryDC& dc) {
    dc.SetBrush(wxBrush(bgcol, drawableBrushStyle(bgstyle)));
    dc.SetPen(wxPen(fgcol, width, drawablePenStyle(style)));
}

Point Object::middleAnchor() const {
    return Point(startPoint.x / 2 + nextPoint.x / 2, startPoint.y / 2 + nextPoint.y / 2);
}

void Object::showAnchors(wxMemoryDC& dc, int select) {
    if (select != 1)
        return;
    dc.SetBrush(wxBrush(anchorColour, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(anchorColour, 1, wxPENSTYLE_SOLID));
    drawAnchor(dc, startPoint);
    drawAnchor(dc, nextPoint);
    // The middle square's outline follows the shape's own pen style.
    dc.SetPen(wxPen(anchorColour, 1, drawablePenStyle(style)));
    drawAnchor(dc, middleAnchor());
    setPaint(dc);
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

void Object::setFill(int choice) { style = ReturnStyle(choice); }

void Object::setBgFill(int choice) { bgstyle = ReturnStyle(choice); }

void Object::setBg(wxColour colour) { bgcol = colour; }

void Object::setFg(wxColour colour) { fgcol = colour; }

void Object::setWidth(int _width) { width = _width; }

void Object::setRound(int _r) { r = _r; }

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

wxRect Object::box() const {
    return wxRect(std::min(startPoint.x, nextPoint.x), std::min(startPoint.y, nextPoint.y),
                  std::abs(startPoint.x - nextPoint.x), std::abs(startPoint.y - nextPoint.y));
}

void Line::paint(wxMemoryDC& dc, int select) {
    setPaint(dc);
    dc.DrawLine(startPoint.x, startPoint.y, nextPoint.x, nextPoint.y);
    showAnchors(dc, select);
}

void Rect::paint(wxMemoryDC& dc, int select) {
    setPaint(dc);
    dc.DrawRectangle(box());
    showAnchors(dc, select);
}

void RRect::paint(wxMemoryDC& dc, int select) {
    setPaint(dc);
    dc.DrawRoundedRectangle(box(), static_cast<double>(r));
    showAnchors(dc, select);
}

void Ellip::paint(wxMemoryDC& dc, int select) {
    setPaint(dc);
    dc.DrawEllipse(box());
    showAnchors(dc, select);
}

void Circle::paint(wxMemoryDC& dc, int select) {
    const long long dx = std::llabs(static_cast<long long>(startPoint.x) - nextPoint.x);
    const long long dy = std::llabs(static_cast<long long>(startPoint.y) - nextPoint.y);
    radius = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    setPaint(dc);
    dc.DrawCircle(startPoint.x, startPoint.y, radius);
    showAnchors(dc, select);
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
    setPaint(dc);
    dc.DrawLine(startPoint.x, startPoint.y, listPoints[0].x, listPoints[0].y);
    for (int i = 1; i < pointsCount; ++i)
        dc.DrawLine(listPoints[i - 1].x, listPoints[i - 1].y, listPoints[i].x, listPoints[i].y);
    showAnchors(dc, select);
}
