// The drawing on paper: where it goes on the printed page, how it is painted
// there, and the printout the toolkit's printer asks for the page.
#pragma once

#include <cairo.h>
#include <wx/cmndata.h>
#include <wx/gdicmn.h>
#include <wx/print.h>

#include "platform/PrintJob.h"

class Object;

// The canvas's pixels are 1/96 inch, as on a desktop screen.
constexpr double canvasPixelsPerInch = 96;

// Where the canvas lands on the sheet: its top left corner, in points from
// the paper's top left corner, and how many points one canvas pixel takes.
struct PagePlacement {
    double x = 0;
    double y = 0;
    double pointsPerPixel = 0;
};

// The canvas at its own size (96 pixels to the inch) in the middle of the
// paper; a canvas larger than the area the printer prints in, around the
// paper's middle, is shrunk in proportion to fit it, and none is ever grown.
PagePlacement placeOnSheet(wxSize canvas, const PrintedSheet& sheet);

// Paints the shapes onto `cr`, whose user space is points from the paper's
// top left corner, where `at` says: as vectors, by the painter of the saved
// PDF (files/PdfPicture.h), cut at the canvas's edges.
void paintOnSheet(cairo_t* cr, Object* const* shapes, int count, wxSize canvas,
                  const PagePlacement& at);

// A landscape sheet for a canvas wider than it is tall, else portrait.
wxPrintOrientation orientationFor(wxSize canvas);

// One page with the drawing on it.
class DrawingPrintout : public wxPrintout {
public:
    // `printData` is a copy of the print data the printer was made with: it
    // tells the sheet the dialog chose.
    DrawingPrintout(const wxString& title, Object* const* shapes, int count, wxSize canvas,
                    const wxPrintData& printData);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;

private:
    // The page as the dialog set it up, or the printer's whole paper with its
    // origin at the corner.
    PrintedPage page() const;

    Object* const* shapes;
    int count;
    wxSize canvas;
    wxPrintData printData;
};
