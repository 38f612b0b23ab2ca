// The main window's status bar. Assistive technology reads its first field as
// a status line: the text is the bar's accessible name, and every change of
// it is announced as a change of that name. When a field is too small to
// show anything (the window shrunk to a few pixels), a new text is kept but
// the field is not refreshed: the toolkit would refresh a rectangle of
// negative size, and the drawing library prints an error about it to the
// terminal. The text shows as soon as the bar is large enough to be painted.
#pragma once

#include <wx/statusbr.h>

class StatusLine : public wxStatusBar {
public:
    StatusLine(wxWindow* parent, wxWindowID id, long style);

protected:
    void DoUpdateStatusText(int field) override;
};
