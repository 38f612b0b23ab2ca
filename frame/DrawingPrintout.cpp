#include "frame/DrawingPrintout.h"

#include <algorithm>

#include "files/PdfPicture.h"

namespace {

constexpr double pointsPerInch = 72;
constexpr double pointsPerCanvasPixel = pointsPerInch / canvasPixelsPerInch;

} // namespace

PagePlacement placeOnSheet(wxSize canvas, const PrintedSheet& sheet) {
    // The printable area around the paper's middle: as wide and as high as
    // the narrower margin of each pair leaves.
    const double roomX = sheet.width - 2 * std::max(sheet.left, sheet.right);
    const double roomY = sheet.height - 2 * std::max(sheet.top, sheet.bottom);
    const double width = canvas.x * pointsPerCanvasPixel;
    const double height = canvas.y * pointsPerCanvasPixel;
    double shrink = 1;
    if (width > roomX || height > roomY)
        shrink = std::max(0.0, std::min(roomX / width, roomY / height));
    PagePlacement at;
    at.pointsPerPixel = pointsPerCanvasPixel * shrink;
    at.x = (sheet.width - canvas.x * at.pointsPerPixel) / 2;
    at.y = (sheet.height - canvas.y * at.pointsPerPixel) / 2;
    return at;
}

void paintOnSheet(cairo_t* cr, Object* const* shapes, int count, wxSize canvas,
                  const PagePlacement& at) {
    if (canvas.x <= 0 || canvas.y <= 0 || at.pointsPerPixel <= 0)
        return;
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    cairo_scale(cr, at.pointsPerPixel, at.pointsPerPixel);
    // The very painter the saved PDF is made with: on paper the drawing has
    // the document's geometry, dashes, hatches and colours.
    paintDrawingAsVectors(cr, PictureSource{shapes, count, canvas});
    cairo_restore(cr);
}

wxPrintOrientation orientationFor(wxSize canvas) {
    return canvas.x > canvas.y ? wxLANDSCAPE : wxPORTRAIT;
}

DrawingPrintout::DrawingPrintout(const wxString& title, Object* const* shapes, int count,
                                 wxSize canvas, const wxPrintData& printData)
    : wxPrintout(title), shapes(shapes), count(count), canvas(canvas), printData(printData) {}

void DrawingPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) {
    *minPage = *maxPage = *pageFrom = *pageTo = 1;
}

PrintedPage DrawingPrintout::page() const {
    if (auto chosen = pageBeingPrinted(printData))
        return *chosen;
    int widthMM = 0, heightMM = 0;
    GetPageSizeMM(&widthMM, &heightMM);
    PrintedPage paper;
    paper.sheet.width = widthMM * pointsPerInch / 25.4;
    paper.sheet.height = heightMM * pointsPerInch / 25.4;
    return paper;
}

// The printer's device context counts in its own dots from its origin; the
// shapes are placed in points from the paper's top left corner.
bool DrawingPrintout::OnPrintPage(int) {
    wxDC* dc = GetDC();
    auto* cr = dc ? static_cast<cairo_t*>(dc->GetHandle()) : nullptr;
    if (!cr)
        return false;
    const wxSize dots = dc->GetPPI();
    if (dots.x <= 0 || dots.y <= 0)
        return false;
    cairo_save(cr);
    cairo_scale(cr, dots.x / pointsPerInch, dots.y / pointsPerInch);
    const PrintedPage printed = page();
    cairo_translate(cr, -printed.originX, -printed.originY);
    paintOnSheet(cr, shapes, count, canvas, placeOnSheet(canvas, printed.sheet));
    cairo_restore(cr);
    return true;
}
