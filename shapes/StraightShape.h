// A shape as plain values (its kind, points, pen and brush), copied out of
// the drawing on the main thread, which straight painting paints on any
// thread: the same cairo calls a shape's own paint makes, without touching a
// toolkit object.
#pragma once

#include <wx/gdicmn.h>

#include "shapes/DirectPainting.h"
#include "shapes/Point.h"

struct StraightShape {
    enum class Kind { Nothing, Line, Rectangle, RoundedRectangle, Ellipse, Circle, Polyline };
    Kind kind = Kind::Nothing;
    // Pen and brush styles as the toolkit draws them (stipple drawn solid).
    PlainPaint paint;
    Point start, next;
    // A rounded rectangle's corner radius, a circle's radius.
    int radius = 0;
    // A polyline's points (owned by the shape, which outlives the painting)
    // and its segments: segment 0 from `start` to points[0], segment i from
    // points[i - 1] to points[i].
    const Point* points = nullptr;
    int segments = 0;
    // Every pixel the shape paints, anchors included (paintedBounds).
    wxRect bounds;
};

// Paints the shape with the anchors `select` asks for (1: shown) straight
// onto the canvas; false, having painted nothing, when its pen or brush is
// one the toolkit must draw. With an `area` it may leave out what cannot
// reach the area (a polyline's far segments): every pixel within it comes
// out the same.
bool paintStraight(const StraightCanvas& canvas, const StraightShape& shape, int select,
                   const wxRect* area = nullptr);
