// Paints shapes straight onto the cairo context behind a device context.
//
// The toolkit's device context makes a pen, a brush and a path object for
// every shape and every call, and a scratch cairo context for each path; on a
// drawing of thousands of shapes that is most of what a full rendering costs
// beyond cairo's own work. This makes the very cairo calls the toolkit's
// cairo graphics context makes for the same drawing (wxWidgets 3.2: the same
// paths, the same half-pixel shift of odd pens, fill then outline, the same
// hatch patterns laid from the same origin), so every pixel comes out as the
// toolkit draws it, without those objects.
//
// It takes plain and hatched pens (solid, dashed or hatched, one pixel wide or
// more) and brushes (solid, hatched or none); for any other pen or brush it
// gives nothing and the toolkit draws.
//
// Everything here works on plain values and a cairo context, never on a
// toolkit object: it may paint on any thread, each with a context of its own.
// Only `StraightCanvas::of` (DirectPaintingOnDc.cpp) reads a device context.
//
// The rules it copies are the toolkit's private ones, those of wxWidgets
// 3.2.2 (when to shift by half a pixel, the box one pixel smaller under a
// pen, a rounded rectangle's path with its radius as given): other releases
// may draw otherwise (later ones clamp the corner radius). So it paints only
// when the program is built against that very release; built against any
// other, it always gives nothing and the toolkit, always right, draws.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <optional>
#include <wx/gdicmn.h>
#include <wx/version.h>

#include "shapes/ToolkitRules.h"

class wxDC;
class wxColour;

// Where straight painting paints: a cairo context, and the two settings of
// the toolkit's graphics context that its rules depend on.
struct StraightCanvas {
    cairo_t* cr = nullptr;
    double contentScale = 1;
    bool offsetEnabled = true;

    // The canvas behind a device context drawn by the toolkit's cairo
    // graphics context, or nothing. Main thread only.
    static std::optional<StraightCanvas> of(wxDC& dc);
};

// A colour as plain bytes, safe to hand to another thread.
struct PlainColour {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    bool ok = false;
    static PlainColour of(const wxColour& colour);
};

// A pen and a brush as plain values (the toolkit's pen and brush styles).
struct PlainPaint {
    PlainColour pen;
    int penWidth = 1;
    int penStyle = 0;
    PlainColour brush;
    int brushStyle = 0;
};

class DirectPainting {
public:
    // Built against the toolkit release whose rules this copies.
    static constexpr bool available =
        wxMAJOR_VERSION == 3 && wxMINOR_VERSION == 2 && wxRELEASE_NUMBER == 2;

    // Ready to paint with this pen and brush on `canvas`, or nothing when the
    // toolkit must draw them.
    static std::optional<DirectPainting> on(const StraightCanvas& canvas, const PlainPaint& paint);
    // The same on the cairo context behind `dc` (main thread only).
    static std::optional<DirectPainting> of(wxDC& dc, const wxColour& penColour, int penWidth,
                                            int penStyle, const wxColour& brushColour,
                                            int brushStyle);
    // Whether `on` paints this pen and brush at all.
    static bool paints(const PlainPaint& paint);

    // As wxDC::DrawLine, DrawRectangle, DrawRoundedRectangle and DrawEllipse
    // with the pen and brush above.
    void line(int x1, int y1, int x2, int y2);
    void rectangle(const wxRect& box);
    void roundedRectangle(const wxRect& box, double radius);
    void ellipse(int x, int y, int w, int h);

private:
    // A solid colour, or a hatch pattern of that colour.
    struct Source {
        double red, green, blue, alpha;
        int hatch; // 0: solid
        bool operator==(const Source& o) const {
            return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha &&
                   hatch == o.hatch;
        }
    };

    DirectPainting() = default;

    static Source sourceOf(const PlainColour& colour, int hatch);
    bool hasPen() const { return penWidth > 0; }
    // The toolkit's half-pixel shift, around everything it fills or outlines
    // along a path; nothing for an invisible pen or an even one.
    void shift(double sign);
    void use(const Source& source);
    void usePen();
    void useBrush();
    // Fills and then outlines the path built in the scratch path context.
    void fillAndStrokeBuiltPath();
    // A box outlined in its fill's colour, painted as one fill when that
    // gives the same pixels; false when it does not.
    bool fillOutlinedBox(double x, double y, double w, double h);

    cairo_t* cr = nullptr;
    Source pen{}, brush{};
    int penWidth = 0; // 0: no pen
    bool hasBrush = false;
    Dashes dashes;
    double offset = 0;
};
