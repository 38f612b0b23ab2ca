/*
 * Forwards a field's refresh only when its rectangle has area.
 */
#include "GuardedStatusBar.h"

void GuardedStatusBar::DoUpdateStatusText(int field) {
    wxRect area;
    // A failed lookup also skips the refresh.
    if (!GetFieldRect(field, area) || area.width <= 0 || area.height <= 0)
        return;
    wxStatusBar::DoUpdateStatusText(field);
}
