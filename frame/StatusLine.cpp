#include "frame/StatusLine.h"

#include "accessibility/Accessibility.h"

StatusLine::StatusLine(wxWindow* parent, wxWindowID id, long style)
    : wxStatusBar(parent, id, style) {
    accessibility::setRole(this, accessibility::Role::StatusBar);
    // ATK announces no change of a name that was never set: start with one.
    accessibility::setName(this, GetStatusText(0));
}

void StatusLine::DoUpdateStatusText(int field) {
    wxRect area;
    if (GetFieldRect(field, area) && area.width > 0 && area.height > 0)
        wxStatusBar::DoUpdateStatusText(field);
    if (field == 0)
        accessibility::setName(this, GetStatusText(0));
}
