// Paints shapes straight onto the cairo context behind a device context.
//
// The toolkit's device context makes a pen, a brush and a path object for
// every shape and every call, and a scratch cairo context for each path; on a
// drawing of thousands of shapes that is most of what a full rendering costs
// beyond cairo's own work. This makes the very cairo calls the toolkit's
// cairo graphics context makes for the same drawing (wxWidgets 3.2: the same
// paths, the same half-pixel shift of odd pens, fill then outline), so every
// pixel comes out as the toolkit draws it, without those objects.
//
// It takes plain pens (solid or dashed, one pixel wide or more) and plain
// brushes (solid or none); for any other pen or brush, or a device context
// without a cairo graphics context, `of` gives nothing and the toolkit draws.
//
// The rules it copies are the toolkit's private ones, those of wxWidgets
// 3.2.2 (when to shift by half a pixel, the box one pixel smaller under a
// pen, a rounded rectangle's path with its radius as given): other releases
// may draw otherwise (later ones clamp the corner radius). So it paints only
// when the program is built against that very release; built against any
// other, `of` always gives nothing and the toolkit, always right, draws.
#pragma once

#include <cairo.h>
#include <optional>
#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>
#include <wx/version.h>

#include "shapes/ToolkitRules.h"

class wxDC;

class DirectPainting {
public:
    // Built against the toolkit release whose rules this copies.
    static constexpr bool available =
        wxMAJOR_VERSION == 3 && wxMINOR_VERSION == 2 && wxRELEASE_NUMBER == 2;

    // Ready to paint with this pen and brush on `dc`, or nothing when the
    // toolkit must draw them.
    static std::optional<DirectPainting> of(wxDC& dc, const wxColour& penColour, int penWidth,
                                            wxPenStyle penStyle, const wxColour& brushColour,
                                            wxBrushStyle brushStyle);

    // As wxDC::DrawLine, DrawRectangle, DrawRoundedRectangle and DrawEllipse
    // with the pen and brush above.
    void line(int x1, int y1, int x2, int y2);
    void rectangle(const wxRect& box);
    void roundedRectangle(const wxRect& box, double radius);
    void ellipse(int x, int y, int w, int h);

private:
    struct Rgba {
        double red, green, blue, alpha;
    };

    DirectPainting() = default;

    bool hasPen() const { return penWidth > 0; }
    // The toolkit's half-pixel shift, around everything it fills or outlines
    // along a path; nothing for an invisible pen or an even one.
    void shift(double sign);
    void usePen();
    void useBrush();
    // Fills and then outlines the path built in the scratch path context.
    void fillAndStrokeBuiltPath();
    // A box outlined in its fill's colour, painted as one fill when that
    // gives the same pixels; false when it does not.
    bool fillOutlinedBox(double x, double y, double w, double h);

    cairo_t* cr = nullptr;
    Rgba pen{}, brush{};
    int penWidth = 0; // 0: no pen
    bool hasBrush = false;
    Dashes dashes;
    double offset = 0;
};
