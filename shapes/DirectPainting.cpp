#include "shapes/DirectPainting.h"

#include <algorithm>
#include <cmath>
#include <wx/dc.h>
#include <wx/graphics.h>

namespace {

// Curved paths are built where the toolkit builds them: in a context of
// their own whose user space is the drawing's, so that cairo splits arcs
// into the same curves whatever the display scale. One is kept for all.
cairo_t* pathContext() {
    static struct Holder {
        cairo_t* cr;
        Holder() {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
            cr = cairo_create(surface);
            cairo_surface_destroy(surface);
        }
        ~Holder() { cairo_destroy(cr); }
    } holder;
    return holder.cr;
}

// The path context, emptied for a new path.
cairo_t* newPath() {
    cairo_t* path = pathContext();
    cairo_new_path(path);
    return path;
}

} // namespace

std::optional<DirectPainting> DirectPainting::of(wxDC& dc, const wxColour& penColour, int penWidth,
                                                 wxPenStyle penStyle, const wxColour& brushColour,
                                                 wxBrushStyle brushStyle) {
    if (!available)
        return std::nullopt;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return std::nullopt;
    if (!penColour.IsOk() || !brushColour.IsOk())
        return std::nullopt;
    DirectPainting p;
    p.cr = static_cast<cairo_t*>(gc->GetNativeContext());
    if (!p.cr)
        return std::nullopt;

    if (penStyle != wxPENSTYLE_TRANSPARENT) {
        const std::optional<Dashes> dashes = dashesOf(penStyle, penWidth);
        if (penWidth <= 0 || !dashes)
            return std::nullopt;
        p.dashes = *dashes;
        p.penWidth = penWidth;
        p.pen = {penColour.Red() / 255.0, penColour.Green() / 255.0, penColour.Blue() / 255.0,
                 penColour.Alpha() / 255.0};
    }
    if (brushStyle == wxBRUSHSTYLE_SOLID) {
        p.hasBrush = true;
        p.brush = {brushColour.Red() / 255.0, brushColour.Green() / 255.0,
                   brushColour.Blue() / 255.0, brushColour.Alpha() / 255.0};
    } else if (brushStyle != wxBRUSHSTYLE_TRANSPARENT) {
        return std::nullopt;
    }

    // An odd pen on a device scale that is odd too is moved by half a device
    // pixel, so that its outline covers whole pixels.
    if (p.hasPen() && gc->OffsetEnabled()) {
        double x = gc->GetContentScaleFactor(), y = x;
        cairo_user_to_device_distance(p.cr, &x, &y);
        const double scale = std::min(std::fabs(x), std::fabs(y));
        if (std::fmod(scale, 2.0) == 1.0 && std::fmod(static_cast<double>(penWidth), 2.0) == 1.0)
            p.offset = 0.5 / scale;
    }
    return p;
}

void DirectPainting::shift(double sign) {
    if (offset > 0)
        cairo_translate(cr, sign * offset, sign * offset);
}

void DirectPainting::usePen() {
    cairo_set_source_rgba(cr, pen.red, pen.green, pen.blue, pen.alpha);
    cairo_set_line_width(cr, penWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(cr, dashes.lengths, dashes.count, 0);
}

void DirectPainting::useBrush() {
    cairo_set_source_rgba(cr, brush.red, brush.green, brush.blue, brush.alpha);
}

void DirectPainting::line(int x1, int y1, int x2, int y2) {
    if (!hasPen())
        return;
    shift(1);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    usePen();
    cairo_stroke(cr);
    shift(-1);
}

// The outline runs one pixel inside the box's right and bottom edges, and
// only the outline is shifted.
void DirectPainting::rectangle(const wxRect& box) {
    double w = box.width, h = box.height;
    if (w == 0 || h == 0)
        return;
    if (hasPen()) {
        w -= 1;
        h -= 1;
    }
    if (fillOutlinedBox(box.x, box.y, w, h))
        return;
    if (hasBrush) {
        useBrush();
        cairo_rectangle(cr, box.x, box.y, w, h);
        cairo_fill(cr);
    }
    if (hasPen()) {
        shift(1);
        usePen();
        cairo_rectangle(cr, box.x, box.y, w, h);
        cairo_stroke(cr);
        shift(-1);
    }
}

// A solid pen of the brush's own colour paints, with the fill, every pixel
// within the outline's outer edge. When that edge lies on device pixels and
// the round corners are small enough to reach the corner pixels' centres
// (up to three device pixels of pen), one fill of it gives the same pixels
// at a fraction of the cost of stroking: the anchors are such boxes.
bool DirectPainting::fillOutlinedBox(double x, double y, double w, double h) {
    const bool oneColour = pen.red == brush.red && pen.green == brush.green &&
                           pen.blue == brush.blue && pen.alpha == brush.alpha;
    if (!hasBrush || !hasPen() || dashes.count != 0 || !oneColour)
        return false;
    const double half = penWidth / 2.0;
    const double left = x + offset - half, top = y + offset - half;
    const double width = w + penWidth, height = h + penWidth;
    double x0 = left, y0 = top, x1 = left + width, y1 = top + height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    double penX = penWidth, penY = 0;
    cairo_user_to_device_distance(cr, &penX, &penY);
    auto onPixel = [](double v) { return std::fabs(v - std::round(v)) < 1e-9; };
    if (!onPixel(x0) || !onPixel(y0) || !onPixel(x1) || !onPixel(y1) || penY != 0 ||
        std::fabs(penX) > 3.0)
        return false;
    useBrush();
    cairo_rectangle(cr, left, top, width, height);
    cairo_fill(cr);
    return true;
}

void DirectPainting::roundedRectangle(const wxRect& box, double radius) {
    radius = cornerRadius(radius, box);
    double w = box.width, h = box.height;
    if (w == 0 || h == 0)
        return;
    if (hasPen()) {
        w -= 1;
        h -= 1;
    }
    const double x = box.x, y = box.y;
    cairo_t* path = newPath();
    if (radius == 0) {
        cairo_rectangle(path, x, y, w, h);
    } else {
        cairo_move_to(path, x + w, y + h * 0.5);
        cairo_arc(path, x + w - radius, y + h - radius, radius, 0.0, M_PI / 2.0);
        cairo_arc(path, x + radius, y + h - radius, radius, M_PI / 2.0, M_PI);
        cairo_arc(path, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2.0);
        cairo_arc(path, x + w - radius, y + radius, radius, 3 * M_PI / 2.0, 2 * M_PI);
        cairo_close_path(path);
    }
    fillAndStrokeBuiltPath();
}

void DirectPainting::ellipse(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0)
        return;
    cairo_t* path = newPath();
    const double halfW = w * 0.5, halfH = h * 0.5;
    cairo_move_to(path, x + static_cast<double>(w), y + halfH);
    cairo_save(path);
    cairo_translate(path, x + halfW, y + halfH);
    cairo_scale(path, halfW, halfH);
    cairo_arc(path, 0.0, 0.0, 1.0, 0.0, 2 * M_PI);
    cairo_restore(path);
    cairo_close_path(path);
    fillAndStrokeBuiltPath();
}

// As the toolkit's DrawPath: the path filled (even-odd) and then outlined,
// both shifted as the pen wants, so one copy of the path serves both.
void DirectPainting::fillAndStrokeBuiltPath() {
    if (!hasBrush && !hasPen())
        return;
    cairo_path_t* built = cairo_copy_path(pathContext());
    shift(1);
    cairo_append_path(cr, built);
    cairo_path_destroy(built);
    if (hasBrush) {
        useBrush();
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        if (hasPen())
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    if (hasPen()) {
        usePen();
        cairo_stroke(cr);
    }
    shift(-1);
}
