/*
 * Paints a shape held as plain values straight onto a canvas. The entry point first obtains every
 * painter it will need, one for the shape's own pen and brush and, when anchors are wanted, two
 * more for them. Only then does it draw the outline, chosen by kind, and the anchors over it. Long
 * polylines pass through a filter that drops segments far from the requested area.
 */
#include "shapes/StraightShape.h"

#include <algorithm>
#include <wx/brush.h>
#include <wx/pen.h>

namespace {

const PlainColour anchorGreen{0, 128, 0, 255, true};

wxRect anchorSquare(Point at) {
    return wxRect(at.x - 2, at.y - 2, 5, 5);
}

Point middleOf(const StraightShape& s) {
    // Each coordinate is halved before adding, so two odd values lose one: 3 and 5 give 1 + 2 = 3.
    return Point(s.start.x / 2 + s.next.x / 2, s.start.y / 2 + s.next.y / 2);
}

// Works whichever way the user dragged: x values 10 and 2 give left 2 and width 8.
wxRect boxOf(const StraightShape& s) {
    return wxRect(std::min(s.start.x, s.next.x), std::min(s.start.y, s.next.y),
                  std::abs(s.start.x - s.next.x), std::abs(s.start.y - s.next.y));
}

// As the polyline's paintWithin: a segment whose painted pixels cannot meet
// the area (widened once by the pen and the anchors' reach) is left out.
template <typename Each> void eachSegment(const StraightShape& s, const wxRect* area, Each each) {
    // With a pen of width 1 the margin is 7, so an area starting at x 10 and 20 wide keeps
    // segments touching 3 to 36.
    const long long margin = std::max(s.paint.penWidth, 1) + 6;
    long long left = 0, right = 0, top = 0, bottom = 0;
    if (area) {
        left = area->x - margin;
        right = area->x + area->width - 1 + margin;
        top = area->y - margin;
        bottom = area->y + area->height - 1 + margin;
    }
    for (int i = 0; i < s.segments; ++i) {
        const Point a = i == 0 ? s.start : s.points[i - 1], b = s.points[i];
        // Compares the segment's bounding box, not the line itself, so a diagonal that misses the
        // area may still be drawn, which does no harm.
        if (area && !(std::max(a.x, b.x) >= left && std::min(a.x, b.x) <= right &&
                      std::max(a.y, b.y) >= top && std::min(a.y, b.y) <= bottom))
            continue;
        each(a, b);
    }
}

void paintOutline(DirectPainting& p, const StraightShape& s, const wxRect* area) {
    using Kind = StraightShape::Kind;
    const wxRect box = boxOf(s);
    switch (s.kind) {
    case Kind::Line:
        p.line(s.start.x, s.start.y, s.next.x, s.next.y);
        break;
    case Kind::Rectangle:
        p.rectangle(box);
        break;
    case Kind::RoundedRectangle:
        p.roundedRectangle(box, static_cast<double>(s.radius));
        break;
    case Kind::Ellipse:
        p.ellipse(box.x, box.y, box.width, box.height);
        break;
    case Kind::Circle:
        // As the toolkit draws a circle: the ellipse in its square.
        p.ellipse(s.start.x - s.radius, s.start.y - s.radius, 2 * s.radius, 2 * s.radius);
        break;
    case Kind::Polyline:
        // Each segment is a line of its own, as the toolkit's DrawLine draws it.
        eachSegment(s, area, [&](Point a, Point b) { p.line(a.x, a.y, b.x, b.y); });
        break;
    case Kind::Nothing:
        break;
    }
}

} // namespace

bool paintStraight(const StraightCanvas& canvas, const StraightShape& shape, int select,
                   const wxRect* area) {
    std::optional<DirectPainting> own = DirectPainting::on(canvas, shape.paint);
    if (!own)
        return false;
    // These are obtained before anything is drawn, because a false return promises an untouched
    // canvas and the caller may then paint the shape another way.
    std::optional<DirectPainting> ends, middleSquare;
    if (select == 1 && shape.kind != StraightShape::Kind::Nothing) {
        // The middle square's outline follows the shape's own pen style.
        ends = DirectPainting::on(
            canvas, PlainPaint{anchorGreen, 1, wxPENSTYLE_SOLID, anchorGreen, wxBRUSHSTYLE_SOLID});
        middleSquare = DirectPainting::on(canvas, PlainPaint{anchorGreen, 1, shape.paint.penStyle,
                                                             anchorGreen, wxBRUSHSTYLE_SOLID});
        if (!ends || !middleSquare)
            return false;
    }
    paintOutline(*own, shape, area);
    // Set only together with middleSquare, so testing one is enough; the anchors come last to lie
    // on top of the outline.
    if (ends) {
        ends->rectangle(anchorSquare(shape.start));
        ends->rectangle(anchorSquare(shape.next));
        middleSquare->rectangle(anchorSquare(middleOf(shape)));
    }
    return true;
}
