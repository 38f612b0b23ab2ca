// The canvas of the main window: keeps the picture of the drawing and paints
// it on every expose, so the drawing survives being covered, uncovered or
// resized. The main window paints into the picture and then says which area
// changed; only that area reaches the screen.
#pragma once

#include <vector>
#include <wx/bitmap.h>
#include <wx/window.h>

class DrawingArea : public wxWindow {
public:
    DrawingArea(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // The picture the area shows, at the display's device pixels.
    wxBitmap& picture() { return shown; }
    const wxBitmap& picture() const { return shown; }

    // Shows `area` (logical pixels) of the picture as it is now, at once.
    void showArea(const wxRect& area);
    // Shows these areas of the picture as it is now, at once, as one update.
    void showAreas(const std::vector<wxRect>& areas);

    // How many times an area was shown: what has reached the screen.
    long updates() const { return shownUpdates; }
    // The last area shown (all the areas of the last update, when several).
    const wxRect& lastArea() const { return lastShown; }

private:
    void onPaint(wxPaintEvent& event);
    void onMotion(wxMouseEvent& event);

    wxBitmap shown;
    long shownUpdates = 0;
    wxRect lastShown;
};
