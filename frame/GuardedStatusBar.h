// The status bar, with one change to the toolkit's: when a field is too small
// to show anything (the window shrunk to a few pixels), a new text is kept
// but the field is not refreshed. The toolkit would otherwise refresh a
// rectangle of negative size, and the drawing library prints an error about
// it to the terminal. The text shows as soon as the bar is large enough to be
// painted again.
#pragma once

#include <wx/statusbr.h>

class GuardedStatusBar : public wxStatusBar {
public:
    using wxStatusBar::wxStatusBar;

protected:
    void DoUpdateStatusText(int field) override;
};
