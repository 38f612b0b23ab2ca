#include "frame/DrawingArea.h"

#include <wx/dcclient.h>

DrawingArea::DrawingArea(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, 0, "staticBitmap") {
    // Everything is painted in onPaint; no separate erase, so no flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &DrawingArea::onPaint, this);
    Bind(wxEVT_MOTION, &DrawingArea::onMotion, this);
}

void DrawingArea::showArea(const wxRect& area) {
    ++shownUpdates;
    lastShown = area;
    RefreshRect(area, false);
    Update();
}

void DrawingArea::showAreas(const std::vector<wxRect>& areas) {
    if (areas.empty())
        return;
    ++shownUpdates;
    lastShown = wxRect();
    for (const wxRect& area : areas) {
        RefreshRect(area, false);
        lastShown = lastShown.IsEmpty() ? area : lastShown.Union(area);
    }
    Update();
}

void DrawingArea::onPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize area = GetClientSize();
    int covered_w = 0, covered_h = 0;
    if (shown.IsOk()) {
        dc.DrawBitmap(shown, 0, 0);
        // Pictures carry the display's scale: this is their size on screen.
        const wxSize logical = shown.GetLogicalSize();
        covered_w = logical.x;
        covered_h = logical.y;
    }
    // Space the last picture does not reach (the window grew since) stays white.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    if (area.x > covered_w)
        dc.DrawRectangle(covered_w, 0, area.x - covered_w, area.y);
    if (area.y > covered_h)
        dc.DrawRectangle(0, covered_h, std::min(covered_w, area.x), area.y - covered_h);
}

// The main window owns all mouse handling; pass every motion on to it with
// the position in canvas pixels, which are also its client pixels.
void DrawingArea::onMotion(wxMouseEvent& event) {
    wxWindow* frame = GetParent();
    wxMouseEvent forwarded(event);
    forwarded.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(forwarded);
}
