// The canvas of the main window: keeps the last rendered picture and paints it
// on every expose, so the drawing survives being covered, uncovered or resized.
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

class DrawingArea : public wxWindow {
public:
    DrawingArea(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // Shows a finished picture at once; the area keeps it for later exposes.
    void show(const wxBitmap& picture);
    const wxBitmap& picture() const { return shown; }

private:
    void onPaint(wxPaintEvent& event);
    void onMotion(wxMouseEvent& event);

    wxBitmap shown;
};
