#include "shapes/DirectPainting.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>
#include <wx/brush.h>
#include <wx/defs.h>
#include <wx/pen.h>

namespace {

// Curved paths are built where the toolkit builds them: in a context of
// their own whose user space is the drawing's, so that cairo splits arcs
// into the same curves whatever the display scale. Each thread keeps one.
cairo_t* pathContext() {
    thread_local struct Holder {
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

bool isHatch(int style) {
    return style >= wxHATCHSTYLE_FIRST && style <= wxHATCHSTYLE_LAST;
}

// The lines of a hatch's 10 x 10 tile, as the toolkit strokes them.
void hatchLines(cairo_t* cr, int hatch) {
    switch (hatch) {
    case wxHATCHSTYLE_CROSS:
        cairo_move_to(cr, 5, 0);
        cairo_line_to(cr, 5, 10);
        cairo_move_to(cr, 0, 5);
        cairo_line_to(cr, 10, 5);
        break;
    case wxHATCHSTYLE_BDIAGONAL:
        cairo_move_to(cr, 0, 10);
        cairo_line_to(cr, 10, 0);
        break;
    case wxHATCHSTYLE_FDIAGONAL:
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 10, 10);
        break;
    case wxHATCHSTYLE_CROSSDIAG:
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 10, 10);
        cairo_move_to(cr, 10, 0);
        cairo_line_to(cr, 0, 10);
        break;
    case wxHATCHSTYLE_HORIZONTAL:
        cairo_move_to(cr, 0, 5);
        cairo_line_to(cr, 10, 5);
        break;
    case wxHATCHSTYLE_VERTICAL:
        cairo_move_to(cr, 5, 0);
        cairo_line_to(cr, 5, 10);
        break;
    default:
        break;
    }
}

// A hatch pattern as the toolkit makes it for a pen or brush: its tile drawn
// (smoothed) on a surface like the target, repeated from the user space's
// origin at the time it is set. Patterns are kept per thread, as making one
// costs more than painting most shapes, and found by hash: a drag's exact
// repaint lays hundreds of shapes of as many colours at every step. A
// pattern depends on the hatch, the colour and what kind of surface the
// target is.
struct HatchKey {
    int hatch;
    double red, green, blue, alpha;
    cairo_surface_type_t type;
    cairo_content_t content;
    double scaleX, scaleY;
    bool operator==(const HatchKey& o) const {
        return hatch == o.hatch && red == o.red && green == o.green && blue == o.blue &&
               alpha == o.alpha && type == o.type && content == o.content && scaleX == o.scaleX &&
               scaleY == o.scaleY;
    }
};

struct HatchKeyHash {
    size_t operator()(const HatchKey& k) const {
        size_t h = std::hash<int>()(k.hatch);
        for (double v : {k.red, k.green, k.blue, k.alpha, k.scaleX, k.scaleY})
            h = h * 31 + std::hash<double>()(v);
        return h * 31 + static_cast<size_t>(k.type) * 7 + static_cast<size_t>(k.content);
    }
};

class HatchPatterns {
public:
    ~HatchPatterns() { clear(); }

    cairo_pattern_t* get(cairo_t* cr, int hatch, double red, double green, double blue,
                         double alpha) {
        cairo_surface_t* target = cairo_get_target(cr);
        HatchKey key{hatch,
                     red,
                     green,
                     blue,
                     alpha,
                     cairo_surface_get_type(target),
                     cairo_surface_get_content(target),
                     1,
                     1};
        cairo_surface_get_device_scale(target, &key.scaleX, &key.scaleY);
        auto kept = patterns.find(key);
        if (kept != patterns.end())
            return kept->second;
        if (patterns.size() >= mostKept)
            clear();
        return patterns.emplace(key, make(target, key)).first->second;
    }

private:
    static constexpr size_t mostKept = 1024;

    static cairo_pattern_t* make(cairo_surface_t* target, const HatchKey& key) {
        cairo_surface_t* tile =
            cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR_ALPHA, 10, 10);
        cairo_t* cr = cairo_create(tile);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_width(cr, 1);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        hatchLines(cr, key.hatch);
        cairo_set_source_rgba(cr, key.red, key.green, key.blue, key.alpha);
        cairo_stroke(cr);
        cairo_destroy(cr);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
        cairo_surface_destroy(tile);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        return pattern;
    }

    void clear() {
        for (auto& kept : patterns)
            cairo_pattern_destroy(kept.second);
        patterns.clear();
    }

    std::unordered_map<HatchKey, cairo_pattern_t*, HatchKeyHash> patterns;
};

HatchPatterns& hatchPatterns() {
    thread_local HatchPatterns patterns;
    return patterns;
}

} // namespace

DirectPainting::Source DirectPainting::sourceOf(const PlainColour& colour, int hatch) {
    return {colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0,
            hatch};
}

bool DirectPainting::paints(const PlainPaint& paint) {
    if (!available || !paint.pen.ok || !paint.brush.ok)
        return false;
    if (paint.penStyle != wxPENSTYLE_TRANSPARENT && !isHatch(paint.penStyle) &&
        (paint.penWidth <= 0 || !dashesOf(paint.penStyle, paint.penWidth)))
        return false;
    return paint.brushStyle == wxBRUSHSTYLE_SOLID || paint.brushStyle == wxBRUSHSTYLE_TRANSPARENT ||
           isHatch(paint.brushStyle);
}

std::optional<DirectPainting> DirectPainting::on(const StraightCanvas& canvas,
                                                 const PlainPaint& paint) {
    if (!canvas.cr || !paints(paint))
        return std::nullopt;
    DirectPainting p;
    p.cr = canvas.cr;
    if (paint.penStyle != wxPENSTYLE_TRANSPARENT) {
        const bool hatched = isHatch(paint.penStyle);
        p.dashes = hatched ? Dashes{} : *dashesOf(paint.penStyle, paint.penWidth);
        p.penWidth = paint.penWidth;
        p.pen = sourceOf(paint.pen, hatched ? paint.penStyle : 0);
    }
    if (paint.brushStyle != wxBRUSHSTYLE_TRANSPARENT) {
        p.hasBrush = true;
        p.brush = sourceOf(paint.brush, isHatch(paint.brushStyle) ? paint.brushStyle : 0);
    }

    // An odd pen on a device scale that is odd too is moved by half a device
    // pixel, so that its outline covers whole pixels.
    if (p.hasPen() && canvas.offsetEnabled) {
        double x = canvas.contentScale, y = x;
        cairo_user_to_device_distance(p.cr, &x, &y);
        const double scale = std::min(std::fabs(x), std::fabs(y));
        if (std::fmod(scale, 2.0) == 1.0 && std::fmod(static_cast<double>(p.penWidth), 2.0) == 1.0)
            p.offset = 0.5 / scale;
    }
    return p;
}

void DirectPainting::shift(double sign) {
    if (offset > 0)
        cairo_translate(cr, sign * offset, sign * offset);
}

// As the toolkit applies a pen or brush: a hatch's pattern is laid from the
// user space in effect now, shifted or not.
void DirectPainting::use(const Source& source) {
    if (source.hatch != 0)
        cairo_set_source(cr, hatchPatterns().get(cr, source.hatch, source.red, source.green,
                                                 source.blue, source.alpha));
    else
        cairo_set_source_rgba(cr, source.red, source.green, source.blue, source.alpha);
}

void DirectPainting::usePen() {
    use(pen);
    cairo_set_line_width(cr, penWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(cr, dashes.lengths, dashes.count, 0);
}

void DirectPainting::useBrush() {
    use(brush);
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
    const bool oneColour = pen == brush && pen.hatch == 0;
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
