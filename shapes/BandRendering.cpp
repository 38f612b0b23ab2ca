/*
 * Paints a list of shapes into an image's own memory, band by band. PictureRows::of first copies
 * the target's layout and the context's settings, or refuses; allPaintStraight judges the shapes
 * and bandsFor picks a count. renderInBands repeats neither check, so its caller must have both
 * answers first. Each task then works out its rows and rebuilds the context over them in
 * paintRows.
 */
#include "shapes/BandRendering.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/pen.h>

namespace {

const PlainColour anchorGreen{0, 128, 0, 255, true};
// No band is thinner than this many rows, so that the seams stay a small part.
constexpr int thinnestBand = 64;

struct Band {
    int first, end; // rows [first, end) of the picture
};

// A band ends by the same formula that starts the next, so no row is missed or painted twice: 200
// rows in 3 bands give 0-66, 66-133 and 133-200. The product is taken in long long, as it may
// overflow an int.
Band bandOf(int index, int bands, int rows) {
    return Band{static_cast<int>(static_cast<long long>(rows) * index / bands),
                static_cast<int>(static_cast<long long>(rows) * (index + 1) / bands)};
}

// The logical pixels rows [from, to) of the picture can show, a pixel wider.
// Cairo's device space is the surface's before its device scale and offset.
wxRect logicalRows(cairo_t* cr, const PictureRows& p, int from, int to) {
    double x0 = (0 - p.deviceOffsetX) / p.deviceScaleX,
           y0 = (from - p.deviceOffsetY) / p.deviceScaleY;
    double x1 = (p.width - p.deviceOffsetX) / p.deviceScaleX,
           y1 = (to - p.deviceOffsetY) / p.deviceScaleY;
    cairo_device_to_user(cr, &x0, &y0);
    cairo_device_to_user(cr, &x1, &y1);
    // A mirrored matrix swaps the corners, hence min and max. At device scale 2 with no offset and
    // an identity matrix, rows 64 to 128 become 32 to 64, widened to 31 to 65.
    const int left = static_cast<int>(std::floor(std::min(x0, x1))) - 1;
    const int top = static_cast<int>(std::floor(std::min(y0, y1))) - 1;
    const int right = static_cast<int>(std::ceil(std::max(x0, x1))) + 1;
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1))) + 1;
    return wxRect(left, top, right - left + 1, bottom - top + 1);
}

// Rectangles that only touch do not meet. The sums are long long so that far-off coordinates
// cannot overflow.
bool meets(const wxRect& a, const wxRect& b) {
    return static_cast<long long>(a.x) + a.width > b.x &&
           static_cast<long long>(b.x) + b.width > a.x &&
           static_cast<long long>(a.y) + a.height > b.y &&
           static_cast<long long>(b.y) + b.height > a.y;
}

// Paints rows [from, to) of the picture on white, through a surface and a
// context of their own, as a context over the whole picture paints them.
void paintRows(const PictureRows& p, Band band, const std::vector<StraightShape>& shapes,
               int select) {
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(p.data + static_cast<size_t>(band.first) * p.stride,
                                            p.format, p.width, band.end - band.first, p.stride);
    cairo_surface_set_device_scale(surface, p.deviceScaleX, p.deviceScaleY);
    // Moves the origin up by the band's first row, so shapes keep their coordinates in every band:
    // in a band from row 64, picture row 70 is the surface's row 6.
    cairo_surface_set_device_offset(surface, p.deviceOffsetX, p.deviceOffsetY - band.first);
    cairo_t* cr = cairo_create(surface);
    // The source operator replaces old pixels, alpha included, whatever operator the shapes use;
    // that one is set only after the white is down.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_matrix(cr, &p.matrix);
    cairo_set_antialias(cr, p.antialias);
    cairo_set_operator(cr, p.op);
    cairo_set_tolerance(cr, p.tolerance);
    const StraightCanvas canvas{cr, p.contentScale, p.offsetEnabled};
    // Needs the matrix set above, since it maps through the context.
    const wxRect area = logicalRows(cr, p, band.first, band.end);
    for (const StraightShape& shape : shapes)
        if (meets(shape.bounds, area))
            paintStraight(canvas, shape, select, &area);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // The pixels belong to the picture and outlive this surface.
    cairo_surface_destroy(surface);
}

// Whether the context's clip leaves every pixel of its target paintable.
bool clipsNothing(cairo_t* cr, cairo_surface_t* target) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    // The extents alone would miss a clip with holes or a notch. A clip that cannot be given as
    // rectangles comes back with an error status, and counts as clipping too.
    const bool oneRectangle = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles <= 1;
    cairo_rectangle_list_destroy(clip);
    return oneRectangle && std::min(x0, x1) <= 0 && std::min(y0, y1) <= 0 &&
           std::max(x0, x1) >= cairo_image_surface_get_width(target) &&
           std::max(y0, y1) >= cairo_image_surface_get_height(target);
}

} // namespace

// On false, rows may already be partly filled and must not be used.
bool PictureRows::of(cairo_t* cr, const StraightCanvas& canvas, PictureRows& rows) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_get_matrix(cr, &rows.matrix);
    const bool unclipped = clipsNothing(cr, target);
    // logicalRows maps just two opposite corners, which bound the band only while the axes stay
    // straight.
    if (!unclipped || rows.matrix.xy != 0 || rows.matrix.yx != 0)
        return false;
    // Drawing cairo still holds back must reach the memory before the bands write there directly.
    cairo_surface_flush(target);
    rows.data = cairo_image_surface_get_data(target);
    rows.format = format;
    rows.width = cairo_image_surface_get_width(target);
    rows.height = cairo_image_surface_get_height(target);
    rows.stride = cairo_image_surface_get_stride(target);
    cairo_surface_get_device_scale(target, &rows.deviceScaleX, &rows.deviceScaleY);
    cairo_surface_get_device_offset(target, &rows.deviceOffsetX, &rows.deviceOffsetY);
    rows.antialias = cairo_get_antialias(cr);
    rows.op = cairo_get_operator(cr);
    rows.tolerance = cairo_get_tolerance(cr);
    rows.contentScale = canvas.contentScale;
    rows.offsetEnabled = canvas.offsetEnabled;
    return rows.data != nullptr;
}

bool allPaintStraight(const std::vector<StraightShape>& shapes, int select) {
    for (const StraightShape& shape : shapes) {
        // A shape's anchors take its own pen style but another colour and a solid brush, so they
        // are tried apart from the shape's paint.
        if (!DirectPainting::paints(shape.paint))
            return false;
        if (select == 1 && shape.kind != StraightShape::Kind::Nothing &&
            !DirectPainting::paints(
                PlainPaint{anchorGreen, 1, shape.paint.penStyle, anchorGreen, wxBRUSHSTYLE_SOLID}))
            return false;
    }
    return true;
}

int bandsFor(int rows, unsigned threads) {
    // One band a thread: a shape that reaches several bands is painted in
    // each, so more bands than threads cost more than they balance.
    const int wanted = static_cast<int>(std::max(1u, threads));
    // With 8 threads, 200 rows give 3 bands; 40 rows divide to 0, raised to 1.
    return std::max(1, std::min(wanted, rows / thinnestBand));
}

void renderInBands(const TaskRunner& run, const PictureRows& picture,
                   const std::vector<StraightShape>& shapes, int select, int bands) {
    // No more bands than rows, and one empty band for a picture without rows.
    bands = std::max(1, std::min(bands, std::max(picture.height, 1)));
    // Captures locals by reference, so the runner must not return before every task is done.
    auto task = [&](int i) {
        paintRows(picture, bandOf(i, bands, picture.height), shapes, select);
    };
    if (run)
        run(bands, task);
    else
        for (int i = 0; i < bands; ++i)
            task(i);
}
