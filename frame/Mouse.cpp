// The mouse: one motion handler that draws new shapes and drags anchors,
// reading presses and releases from the button state of each motion.
#include "frame/OmbrelFrm.h"

#include <wx/colordlg.h>
#include <wx/spinctrl.h>

#include "shapes/ShapeFactory.h"

void OmbrelFrm::OmbrelFrmMouseMotion(wxMouseEvent& event) {
    const Point bod(event.GetX(), event.GetY());
    const bool dragging = event.Dragging();

    if (tool == selector) {
        editStep(bod, dragging);
        return;
    }

    if (dragging && !nowDraw) {
        beginShape(bod);
    } else if (dragging) {
        // Stretch the shape being drawn.
        if (itemsCount < 0)
            return;
        stretchShape(itemsCount, bod);
    } else {
        // The first motion without a button ends the shape.
        const bool ended = nowDraw;
        if (nowDraw) {
            setEditButtons();
            pictures.dragEnded();
        }
        paint(false);
        nowDraw = false;
        if (ended)
            keepChange();
    }
}

// A polyline keeps what it painted and adds a segment: only that segment's
// area changes, however long the line already is.
void OmbrelFrm::stretchShape(int n, Point p) {
    auto* line = dynamic_cast<Poly*>(arrObj[n]);
    if (line && line->count() > 0) {
        line->setPoint(p);
        pictures.shapeGrew(scene(), n, line->segmentBounds(line->segments() - 1));
        paint(true);
        return;
    }
    changeShape(n, [&](Object& shape) { shape.setPoint(p); });
}

// A press with a drawing tool: a new shape of the tool's kind at the pointer.
void OmbrelFrm::beginShape(Point bod) {
    delBack();
    Object* shape = createShape(bod).release();
    appendShape(shape);
    const int n = itemsCount;
    shape->setParams(penWidth->GetValue(), dgFgcol->GetColourData().GetColour(),
                     dgBgcol->GetColourData().GetColour());
    nowDraw = true;
    lastSelObj = n;
    // Drawn from the next rendering on.
    pictures.shapeAppended(scene());
    pictures.dragBegan(n);
}

std::unique_ptr<Object> OmbrelFrm::createShape(Point bod) const {
    switch (tool) {
    case rrect:
        return makeShape(ShapeKind::RoundRectangle, bod, RoundSpin->GetValue());
    case rectangle:
        return makeShape(ShapeKind::Rectangle, bod);
    case circle:
        return makeShape(ShapeKind::Circle, bod);
    case polygon:
        return makeShape(ShapeKind::Polyline, bod);
    case ellipse:
        return makeShape(ShapeKind::Ellipse, bod);
    case line:
    default:
        return makeShape(ShapeKind::Line, bod);
    }
}

// The edit tool: grab a shape by an anchor, drag it, let go.
void OmbrelFrm::editStep(Point bod, bool dragging) {
    // The drawing may have shrunk under an unfinished grab.
    if (selObj > itemsCount) {
        selObj = -1;
        pictures.dragEnded();
    }

    // Grabbing and letting go change nothing drawn; only a move does.
    if (dragging && selObj == -1) {
        // The last shape hit wins: the one on top.
        for (int i = 0; i <= itemsCount; ++i)
            if (arrObj[i]->isPoint(bod))
                selObj = i;
        if (selObj >= 0)
            pictures.dragBegan(selObj);
    } else if (dragging) {
        changeShape(selObj, [&](Object& shape) { shape.setUpdatePoint(bod); });
        return;
    } else if (selObj >= 0) {
        lastSelObj = selObj;
        selObj = -1;
        pictures.dragEnded();
        paint(true);
        keepChange();
        return;
    }
    paint(true);
}
