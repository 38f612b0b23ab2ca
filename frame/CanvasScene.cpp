#include "frame/CanvasScene.h"

#include <wx/dcmemory.h>

#include "shapes/Objects.h"

wxBitmap canvasPicture(wxSize size, double scale, bool alpha) {
    wxBitmap picture;
    picture.CreateWithDIPSize(size, scale, alpha ? 32 : wxBITMAP_SCREEN_DEPTH);
    return picture;
}

void prepareCanvasPart(wxMemoryDC& dc, const wxRect& extent, const wxColour& background) {
    useCrispDrawing(dc);
    dc.SetLogicalOrigin(extent.x, extent.y);
    dc.SetBackground(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.Clear();
}
