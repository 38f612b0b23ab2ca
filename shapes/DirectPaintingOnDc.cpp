// Straight painting's only contact with the toolkit: the cairo context behind
// a device context, and colours read into plain values. Main thread only.
#include "shapes/DirectPainting.h"

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/graphics.h>

std::optional<StraightCanvas> StraightCanvas::of(wxDC& dc) {
    if (!DirectPainting::available)
        return std::nullopt;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    // The cast below holds only for a context made by the cairo renderer; another renderer's
    // native handle is not a cairo_t.
    if (!gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return std::nullopt;
    StraightCanvas canvas;
    // Borrowed, not owned: nothing here takes a reference, so the canvas must not outlive the
    // graphics context.
    canvas.cr = static_cast<cairo_t*>(gc->GetNativeContext());
    if (!canvas.cr)
        return std::nullopt;
    canvas.contentScale = gc->GetContentScaleFactor();
    canvas.offsetEnabled = gc->OffsetEnabled();
    return canvas;
}

PlainColour PlainColour::of(const wxColour& colour) {
    PlainColour plain;
    // An invalid colour keeps its zero bytes and ok false, which makes paints() turn the whole
    // paint down.
    plain.ok = colour.IsOk();
    if (plain.ok) {
        plain.red = colour.Red();
        plain.green = colour.Green();
        plain.blue = colour.Blue();
        plain.alpha = colour.Alpha();
    }
    return plain;
}

std::optional<DirectPainting> DirectPainting::of(wxDC& dc, const wxColour& penColour, int penWidth,
                                                 int penStyle, const wxColour& brushColour,
                                                 int brushStyle) {
    const std::optional<StraightCanvas> canvas = StraightCanvas::of(dc);
    if (!canvas)
        return std::nullopt;
    // Both colours must be valid even when a style is transparent, since paints() checks them
    // before the styles; otherwise the result is empty and the caller draws through dc.
    return on(*canvas, PlainPaint{PlainColour::of(penColour), penWidth, penStyle,
                                  PlainColour::of(brushColour), brushStyle});
}
