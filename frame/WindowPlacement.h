// Window size and position where the window system has its own rules.
#pragma once

#include <wx/gdicmn.h>

class wxTopLevelWindow;

// Whether the toolkit talks to a Wayland compositor rather than an X server.
bool onWayland();

// Gives a top-level window its place and size (on X11 the outer size, on
// Wayland the size of its content), then centres it on the screen where a
// program may place its windows.
void placeAndCentre(wxTopLevelWindow* window, const wxRect& place);
