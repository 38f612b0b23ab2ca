// The shapes of a drawing: a common base with attributes, anchors and hit test,
// and the six kinds the user can draw.
#pragma once

#include <memory>
#include <optional>
#include <wx/colour.h>
#include <wx/dcmemory.h>

#include "shapes/DirectPainting.h"
#include "shapes/Point.h"
#include "shapes/StraightShape.h"

// The style choices offered by the "Pen style" and "Object Fill" menus.
enum StyleChoice {
    StyleSolid,
    StyleDot,
    StyleShortDash,
    StyleDash,
    StyleLongDash,
    StyleDotDash,
    StyleStipple,
    StyleCrossHatch,
    StyleHorizontalHatch,
    StyleVerticalHatch,
    StyleTransparent,
};

// Turns off smoothing on a device context: shapes are drawn pixel-exact, each
// pixel either belongs to a shape or is left untouched.
void useCrispDrawing(wxDC& dc);

class SvgDrawing;

// While one is alive, the shapes painted into its device context may leave
// any pen and brush selected there rather than their own: a whole rendering
// draws nothing else through it, and selecting a shape's pen and brush costs
// more than drawing most shapes.
class WholeRendering {
public:
    explicit WholeRendering(wxDC& dc);
    ~WholeRendering();
    WholeRendering(const WholeRendering&) = delete;
    WholeRendering& operator=(const WholeRendering&) = delete;
    static bool covers(const wxDC& dc);

private:
    static const wxDC* current;
    const wxDC* previous;
};

class Object {
public:
    wxColour bgcol;
    wxColour fgcol;
    int width;
    int r;
    bool selBegin;
    bool selNext;
    bool middle;
    int style;
    int bgstyle;
    Point startPoint;
    Point nextPoint;

    explicit Object(Point _startPoint);
    virtual ~Object();
    virtual void paint(wxMemoryDC& dc, int select);
    virtual void setPoint(Point point);

    void setPaint(wxMemoryDC& dc);
    // Draws the anchors when `select` is 1; true when it left their pen and
    // brush selected in the device context.
    bool showAnchors(wxMemoryDC& dc, int select);
    bool isPoint(Point point);
    void setUpdatePoint(Point point);
    void setParams(int _width, wxColour _bgcol, wxColour _fgcol);
    void setFill(int choice);
    void setBgFill(int choice);
    void setBg(wxColour colour);
    void setFg(wxColour colour);
    void setWidth(int _width);
    void setRound(int _r);
    int ReturnStyle(int choice);

    Point middleAnchor() const;

    // Every pixel, in drawing-area coordinates, that paint can touch with the
    // shape's points, width, style and radius, anchors included. A kind that
    // does not say may paint anywhere.
    virtual wxRect paintedBounds() const;
    // Paints what paint paints, or less: within `area` every pixel comes out
    // as paint gives it. A shape that can cheaply leave out parts far from
    // the area (a long polyline) does.
    virtual void paintWithin(wxMemoryDC& dc, int select, const wxRect& area);
    // Where the anchors are drawn (each box holds every pixel of one anchor).
    void anchorBoxes(wxRect boxes[3]) const;

    // The shape as plain values, for straight painting on any thread.
    virtual StraightShape straight() const;

    // Adds the shape to an SVG drawing as the one element that looks like
    // what paint draws, anchors left out. A kind that does not say adds nothing.
    virtual void writeSvg(SvgDrawing& svg) const;

protected:
    // The box spanned by the two points, for the kinds drawn inside it.
    wxRect box() const;
    // The plain values every kind shares, for a shape of `kind`.
    StraightShape straightAs(StraightShape::Kind kind) const;
    // Paints the shape and its anchors straight onto the device context's
    // cairo context, when it can (see DirectPainting); false, having painted
    // nothing, when the toolkit must draw it.
    bool paintedStraight(wxMemoryDC& dc, int select, const wxRect* area = nullptr);
    // The anchors, then the shape's own pen and brush left selected in the
    // device context unless they still are.
    void finishPaint(wxMemoryDC& dc, int select, bool ownPaintSelected);
    // Paints straight onto cairo where it can, else with `toolkit` through
    // the device context and the shape's own pen and brush; then the anchors.
    template <typename Toolkit> void paintEitherWay(wxMemoryDC& dc, int select, Toolkit toolkit) {
        if (paintedStraight(dc, select))
            return;
        setPaint(dc);
        toolkit();
        finishPaint(dc, select, true);
    }
};

// Clears the device context to white and paints the shapes over it in order,
// without smoothing, with the anchors `select` asks for (see Object::paint):
// how the canvas, a saved picture and a fresh rendering all draw a drawing.
// Like paint, it leaves the last shape's pen and brush selected; a caller that
// draws nothing more wraps it in a WholeRendering and saves that work.
void paintOnWhite(wxMemoryDC& dc, Object* const* shapes, int count, int select);

class Line : public Object {
public:
    explicit Line(Point p) : Object(p) {}
    void paint(wxMemoryDC& dc, int select) override;
    StraightShape straight() const override;
    wxRect paintedBounds() const override;
    void writeSvg(SvgDrawing& svg) const override;
};

class Rect : public Object {
public:
    explicit Rect(Point p) : Object(p) {}
    void paint(wxMemoryDC& dc, int select) override;
    StraightShape straight() const override;
    wxRect paintedBounds() const override;
    void writeSvg(SvgDrawing& svg) const override;
};

class RRect : public Object {
public:
    explicit RRect(Point p) : Object(p) {}
    void paint(wxMemoryDC& dc, int select) override;
    StraightShape straight() const override;
    wxRect paintedBounds() const override;
    void writeSvg(SvgDrawing& svg) const override;
};

class Ellip : public Object {
public:
    explicit Ellip(Point p) : Object(p) {}
    void paint(wxMemoryDC& dc, int select) override;
    StraightShape straight() const override;
    wxRect paintedBounds() const override;
    void writeSvg(SvgDrawing& svg) const override;
};

class Circle : public Object {
public:
    explicit Circle(Point p) : Object(p), radius(0) {}
    void paint(wxMemoryDC& dc, int select) override;
    StraightShape straight() const override;
    wxRect paintedBounds() const override;
    void writeSvg(SvgDrawing& svg) const override;
    int currentRadius() const { return radius; }

private:
    // The distance between the two points, in whole pixels.
    int radiusFromPoints() const;

    int radius;
};

class Poly : public Object {
public:
    explicit Poly(Point p);
    void paint(wxMemoryDC& dc, int select) override;
    StraightShape straight() const override;
    void setPoint(Point point) override;
    wxRect paintedBounds() const override;
    void writeSvg(SvgDrawing& svg) const override;
    void paintWithin(wxMemoryDC& dc, int select, const wxRect& area) override;
    // Every pixel segment i paints: segment 0 runs from the start point to
    // the first vertex, segment i from vertex i - 1 to vertex i.
    wxRect segmentBounds(int i) const;
    // How many segments paint draws.
    int segments() const { return pointsCount > 1 ? pointsCount : 1; }

    int count() const { return pointsCount; }
    int capacity() const { return listSize; }
    Point at(int i) const { return listPoints[i]; }

private:
    // Through the toolkit, with the shape's pen and brush selected.
    template <typename Wanted> void paintSegments(wxMemoryDC& dc, Wanted wanted);

    int pointsCount;
    int listSize;
    std::unique_ptr<Point[]> listPoints;
};
