// PDF documents of the drawing, through cairo's PDF surface: one page the
// canvas's size at 96 pixels to the inch.
#include "files/PdfPicture.h"

#include <array>
#include <cairo-pdf.h>
#include <memory>
#include <new>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "files/Encoders.h"
#include "shapes/Objects.h"
#include "shapes/Svg.h"

namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;

// A device context that paints onto cairo: shapes paint through it with
// their own paint().
void paintOnto(wxMemoryDC& dc, cairo_t* cr) {
    dc.SetGraphicsContext(wxGraphicsContext::CreateFromNative(cr)); // the device context owns it
}

void paintThrough(cairo_t* cr, Object& shape) {
    wxMemoryDC dc;
    paintOnto(dc, cr);
    if (dc.IsOk())
        shape.paint(dc, 0);
}

// A shape's settings changed for one painting, and put back afterwards.
class Restyled {
public:
    explicit Restyled(Object& shape)
        : shape(shape), style(shape.style), bgstyle(shape.bgstyle), fgcol(shape.fgcol),
          bgcol(shape.bgcol) {}
    ~Restyled() {
        shape.style = style;
        shape.bgstyle = bgstyle;
        shape.fgcol = fgcol;
        shape.bgcol = bgcol;
    }
    Restyled(const Restyled&) = delete;
    Restyled& operator=(const Restyled&) = delete;

private:
    Object& shape;
    int style, bgstyle;
    wxColour fgcol, bgcol;
};

const wxColour opaque(0, 0, 0), invisible(0, 0, 0, 0);

Surface recording(wxSize canvas) {
    const cairo_rectangle_t extents{0, 0, static_cast<double>(canvas.x),
                                    static_cast<double>(canvas.y)};
    return Surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
}

// Where the shape's inside (or outline) is, painted opaque on nothing; the
// pen keeps its width, so the toolkit places everything as on the canvas.
Surface insideMask(Object& shape, wxSize canvas) {
    Surface mask = recording(canvas);
    Context cr(cairo_create(mask.get()));
    Restyled restyled(shape);
    shape.bgstyle = wxBRUSHSTYLE_SOLID;
    shape.bgcol = opaque;
    shape.fgcol = invisible;
    paintThrough(cr.get(), shape);
    return mask;
}

Surface outlineMask(Object& shape, wxSize canvas) {
    Surface mask = recording(canvas);
    Context cr(cairo_create(mask.get()));
    Restyled restyled(shape);
    shape.style = wxPENSTYLE_SOLID;
    shape.fgcol = opaque;
    shape.bgstyle = wxBRUSHSTYLE_TRANSPARENT;
    paintThrough(cr.get(), shape);
    return mask;
}

// How much of each row of the canvas's hatch square (its lines across)
// and of each column (its lines down) a hatch covers, in 256ths.
std::array<int, 10> acrossCoverage(int style, double shift) {
    std::array<int, 10> rows{};
    if (style == wxBRUSHSTYLE_VERTICAL_HATCH)
        return rows;
    const HatchSquare square = hatchSquare(wxBRUSHSTYLE_HORIZONTAL_HATCH, shift);
    for (int y = 0; y < 10; ++y)
        rows[y] = square[y][0];
    return rows;
}

std::array<int, 10> downCoverage(int style, double shift) {
    std::array<int, 10> columns{};
    if (style == wxBRUSHSTYLE_HORIZONTAL_HATCH)
        return columns;
    const HatchSquare square = hatchSquare(wxBRUSHSTYLE_VERTICAL_HATCH, shift);
    for (int x = 0; x < 10; ++x)
        columns[x] = square[0][x];
    return columns;
}

// The canvas's hatching as vectors over `area`, seen through the mask: its
// lines are stripes a pixel wide, each as opaque as the canvas covers that
// row or column of pixels (where lines cross, the two cover each other as
// they do on the canvas). Each stripe keeps a hair inside its pixels, so that
// a renderer that fills every pixel a shape touches paints those pixels
// only, as one that fills pixels by their centres does.
void paintHatch(cairo_t* cr, int style, const wxColour& colour, double shift, const wxRect& area,
                const Surface& mask) {
    constexpr double hair = 1.0 / 64;
    const int left = area.x - area.x % 10 - 10, top = area.y - area.y % 10 - 10;
    const double red = colour.Red() / 255.0, green = colour.Green() / 255.0,
                 blue = colour.Blue() / 255.0, alpha = colour.Alpha() / 255.0;
    cairo_push_group(cr);
    const std::array<int, 10> rows = acrossCoverage(style, shift);
    const std::array<int, 10> columns = downCoverage(style, shift);
    for (int y = top; y <= area.GetBottom() + 1; ++y) {
        if (const int covered = rows[((y % 10) + 10) % 10]) {
            cairo_set_source_rgba(cr, red, green, blue, alpha * covered / 255.0);
            cairo_rectangle(cr, left, y + hair, area.GetRight() + 2 - left, 1 - 2 * hair);
            cairo_fill(cr);
        }
    }
    for (int x = left; x <= area.GetRight() + 1; ++x) {
        if (const int covered = columns[((x % 10) + 10) % 10]) {
            cairo_set_source_rgba(cr, red, green, blue, alpha * covered / 255.0);
            cairo_rectangle(cr, x + hair, top, 1 - 2 * hair, area.GetBottom() + 2 - top);
            cairo_fill(cr);
        }
    }
    cairo_pop_group_to_source(cr);
    cairo_mask_surface(cr, mask.get(), 0, 0);
}

// How far the toolkit moves the hatching inside the shape, as the SVG
// writer has it (Object::writeSvg): a rectangle's inside stays where it is,
// the other kinds' insides move with an outline of odd width.
double insideShift(const Object& shape) {
    return dynamic_cast<const Rect*>(&shape) ? 0.0 : SvgDrawing::outlineShift(shape);
}

// The toolkit paints a hatch as a small picture repeated; here the inside
// and the outline that are hatched take the same hatch as vectors instead,
// laid through the shape's own painting of that part.
void paintShape(wxMemoryDC& dc, cairo_t* cr, Object& shape, wxSize canvas) {
    const bool hatchedInside = isHatchStyle(shape.bgstyle);
    const bool hatchedOutline = isHatchStyle(shape.style);
    if (!hatchedInside && !hatchedOutline) {
        shape.paint(dc, 0);
        return;
    }
    const wxRect area = shape.paintedBounds().Intersect(wxRect(canvas));
    if (area.IsEmpty())
        return;
    if (hatchedInside) {
        paintHatch(cr, shape.bgstyle, shape.bgcol, insideShift(shape), area,
                   insideMask(shape, canvas));
    } else {
        Restyled insideOnly(shape);
        shape.fgcol = invisible;
        shape.paint(dc, 0);
    }
    if (hatchedOutline) {
        paintHatch(cr, shape.style, shape.fgcol, SvgDrawing::outlineShift(shape), area,
                   outlineMask(shape, canvas));
    } else {
        Restyled outlineOnly(shape);
        shape.bgstyle = wxBRUSHSTYLE_TRANSPARENT;
        shape.paint(dc, 0);
    }
}

// The canvas in white and every shape on it, painted onto `cr`, whose user
// space is the canvas's pixels.
void paintDrawing(cairo_t* cr, const PictureSource& source) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, source.canvas.x, source.canvas.y);
    cairo_fill(cr);
    wxMemoryDC dc;
    paintOnto(dc, cr);
    if (!dc.IsOk())
        return;
    WholeRendering whole(dc);
    for (int i = 0; i < source.count; ++i)
        paintShape(dc, cr, *source.shapes[i], source.canvas);
}

// Whether cairo writes what is painted on `cr` as vectors (a document, or a
// printer's page description) rather than pixels.
bool writesVectors(cairo_t* cr) {
    switch (cairo_surface_get_type(cairo_get_target(cr))) {
    case CAIRO_SURFACE_TYPE_PDF:
    case CAIRO_SURFACE_TYPE_PS:
    case CAIRO_SURFACE_TYPE_SVG:
    case CAIRO_SURFACE_TYPE_RECORDING:
        return true;
    default:
        return false;
    }
}

// The drawing recorded at its own size: one unit one pixel, as on the canvas
// at scale 1, whatever scale it is replayed at. Without smoothing, as the
// canvas paints: where the page becomes pixels (a preview, a raster printer)
// each pixel is either in a shape or not.
//
// For pixels the recording has no edges: cairo would first render a bounded
// one at its own size and then scale it, smoothing the canvas's edges where
// they fall between pixels; unbounded, it is replayed at the page's
// resolution. Written as vectors it reaches a pixel past the canvas: cairo's
// document surfaces keep an unbounded recording used as a source after the
// page (it is never freed). Either way the canvas's own edges are cut where
// it is laid on the page.
Surface recorded(const PictureSource& source, bool bounded) {
    const cairo_rectangle_t extents{-1, -1, source.canvas.x + 2.0, source.canvas.y + 2.0};
    Surface drawing(
        cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, bounded ? &extents : nullptr));
    Context cr(cairo_create(drawing.get()));
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    paintDrawing(cr.get(), source);
    return drawing;
}

// No exception may cross cairo's C code: running out of memory is a failed
// write, which fails the save.
cairo_status_t appendBytes(void* bytes, const unsigned char* data, unsigned int length) {
    try {
        auto* file = static_cast<std::vector<unsigned char>*>(bytes);
        file->insert(file->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

} // namespace

void paintDrawingAsVectors(cairo_t* cr, const PictureSource& source) {
    if (source.canvas.x <= 0 || source.canvas.y <= 0)
        return;
    Surface recording = recorded(source, writesVectors(cr));
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_surface(cr, recording.get(), 0, 0);
    cairo_rectangle(cr, 0, 0, source.canvas.x, source.canvas.y);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The same drawing gives the same bytes: the document carries no date.
bool pdfFile(const PictureSource& source, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (source.canvas.x <= 0 || source.canvas.y <= 0)
        return false;
    Surface pdf(cairo_pdf_surface_create_for_stream(
        appendBytes, &bytes, source.canvas.x * pointsPerPixel, source.canvas.y * pointsPerPixel));
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_pdf_surface_set_metadata(pdf.get(), CAIRO_PDF_METADATA_CREATE_DATE, nullptr);
    // The shapes paint straight onto the page, in pixels: the page's own
    // scale to points stays out of the user space, so the toolkit's rule for
    // odd pens (the middle of their pixels) is the canvas's.
    cairo_surface_set_device_scale(pdf.get(), pointsPerPixel, pointsPerPixel);
    {
        // The page is the canvas: its edges cut the shapes, no clip needed.
        Context cr(cairo_create(pdf.get()));
        // cairo works out each outline's extent again and again as it writes
        // the page, from a polygon as fine as the tolerance; the document
        // holds the outline itself, whatever the tolerance. A pen of one
        // pixel still gets a polygon of four corners, never an empty one.
        cairo_set_tolerance(cr.get(), 1.0);
        paintDrawing(cr.get(), source);
        cairo_show_page(cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return false;
    }
    cairo_surface_finish(pdf.get());
    return cairo_surface_status(pdf.get()) == CAIRO_STATUS_SUCCESS;
}
