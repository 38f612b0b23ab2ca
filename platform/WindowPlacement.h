// Window size and position where the window system has its own rules; both
// the main window and the About window are placed through it.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

// Gives a top-level window its place and size (on X11 the outer size, on
// Wayland the size of its content), then centres it on the screen where a
// program may place its windows.
void placeAndCentre(wxTopLevelWindow* window, const wxRect& place);
